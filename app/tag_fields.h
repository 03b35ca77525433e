// The fields of a tag object as JSON, keyed by the field names of the tag
// classes. Each tag class the library reads has its describer here.
#pragma once

#include "app/json_text.h"
#include "swf/tags/tag_base.h"

namespace marblewick {

// Adds the fields of tag to out; returns false for a class without one.
bool DescribeTagFields(const TSWFObject& tag, Json& out);

Json DescribeRect(const TRect& rect);

}  // namespace marblewick
