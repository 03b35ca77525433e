// An action list described for dump and build, which a document may also
// give as ActionScript source: "Source" (and "SourceName" for its errors) in
// place of the list, compiled for the document's version.
#pragma once

#include <marblewick/swf/actions/action_record.h>
#include <marblewick/swf/core/field_visitor.h>

namespace marblewick {

// As VisitActions; building, a "Source" member instead of the list is
// compiled (a compile error is a FieldError at "Source" with its line and
// column).
void VisitActionsOrSource(FieldVisitor& v, const char* name, TSWFActionList& actions);

}  // namespace marblewick
