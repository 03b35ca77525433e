// Tag objects made from their codes, and the names of SWF tag codes, all
// from the table of tags (tag_table.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <marblewick/swf/core/field_visitor.h>
#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

// A new, empty tag object for a code this library reads, else nullptr.
std::unique_ptr<TSWFObject> CreateTagByCode(uint16_t code);

// A new tag object ready to read a body (ReadTagBody, with the file's
// version): clip actions and frame scripts are read into action objects.
std::unique_ptr<TSWFObject> CreateTagForReading(uint16_t code);

// The codes of every tag a class of this library reads, in code order.
std::vector<uint16_t> ReadTagCodes();

// The SWF format's name of a tag code ("ShowFrame", "DefineFont2"), or
// "Unknown" for a code the format does not define.
std::string TagCodeName(uint16_t code);

// Whether a sprite may hold a tag of the code (its control tags).
bool IsSpriteControlTag(uint16_t code);

// A tag's code as TagID and TagName: describing shows both; building takes
// either, and both must agree.
void VisitTagCode(FieldVisitor& v, uint16_t& code);

}  // namespace marblewick
