// The fields of action records, for a document to show a script or to build
// one from: each action as ActionCode, ActionName and its own fields; the
// places branches and blocks end as labels (LabelName entries) that fields
// refer to by name; a record of a code no class reads as ByteCode with its
// bytes in hex.
#pragma once

#include <marblewick/swf/actions/action_record.h>
#include <marblewick/swf/core/field_visitor.h>

namespace marblewick {

// The actions of a script as a list field. Building links the labels the
// entries name, and leaves out the labels of a list read from a file.
void VisitActions(FieldVisitor& v, const char* name, TSWFActionList& actions);

}  // namespace marblewick
