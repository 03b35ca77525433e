// Tag objects made from their codes, and the names of SWF tag codes, all
// from the table of tags (tag_table.h).
#pragma once

#include <cstdint>
#include <functional>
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

// Whether writers give a tag of the code the long record header whatever the
// size of its body.
bool AlwaysTakesLongHeader(uint16_t code);

// A tag's code as TagID and TagName: describing shows both; building takes
// either, and both must agree.
void VisitTagCode(FieldVisitor& v, uint16_t& code);

// The envelope of a record in a document, the same at the top of a movie
// and among the control tags of a sprite: where it stands (Offset; none
// inside a sprite), its code, the size of its body (both computed by the
// writer: a document may leave them out, and one it gives must agree), and
// the form of its header when it is not the one a writer takes
// (HeaderSize: 2 or 6; 0 for the writer's own).
struct RecordEnvelope {
    std::function<int64_t()> Offset;  // empty inside a sprite
    uint16_t Code = 0;
    std::function<int64_t()> BodySize;
    int64_t HeaderSize = 0;
};
void EnvelopeFields(FieldVisitor& v, RecordEnvelope& envelope);

}  // namespace marblewick
