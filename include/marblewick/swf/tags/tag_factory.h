// Tag objects made from their codes, and the names of SWF tag codes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

// A new, empty tag object for a code this library reads, else nullptr.
std::unique_ptr<TSWFObject> CreateTagByCode(uint16_t code);

// A new tag object ready to read a body (ReadTagBody, with the file's
// version): clip actions and frame scripts are read into action objects.
std::unique_ptr<TSWFObject> CreateTagForReading(uint16_t code);

// The SWF format's name of a tag code ("ShowFrame", "DefineFont2"), or
// "Unknown" for a code the format does not define.
std::string TagCodeName(uint16_t code);

}  // namespace marblewick
