/*
 * Answers questions about tag codes from one macro table, MARBLEWICK_SWF_TAGS: the class for a
 * code, its name, whether a sprite may hold it and whether its header is always long. Each lookup
 * expands the table into a switch with its own row macro, so a new row reaches them together, and
 * a code without a row falls to the default. VisitTagCode and EnvelopeFields use the names to
 * report a record's header fields to a FieldVisitor or to build them from it.
 */
#include <marblewick/swf/tags/tag_factory.h>

#include <marblewick/swf/tags/abc_tags.h>
#include <marblewick/swf/tags/asset_tags.h>
#include <marblewick/swf/tags/bitmap_tags.h>
#include <marblewick/swf/tags/button_tags.h>
#include <marblewick/swf/tags/do_action.h>
#include <marblewick/swf/tags/edit_text.h>
#include <marblewick/swf/tags/file_attributes.h>
#include <marblewick/swf/tags/font_info_tags.h>
#include <marblewick/swf/tags/font_tags.h>
#include <marblewick/swf/tags/frame_tags.h>
#include <marblewick/swf/tags/morph_shape_tags.h>
#include <marblewick/swf/tags/place_object.h>
#include <marblewick/swf/tags/player_settings_tags.h>
#include <marblewick/swf/tags/protect.h>
#include <marblewick/swf/tags/remove_object.h>
#include <marblewick/swf/tags/scaling_grid.h>
#include <marblewick/swf/tags/scene_tags.h>
#include <marblewick/swf/tags/shape_tags.h>
#include <marblewick/swf/tags/sound_tags.h>
#include <marblewick/swf/tags/sprite_tags.h>
#include <marblewick/swf/tags/text_tags.h>
#include <marblewick/swf/tags/tool_info_tags.h>
#include <marblewick/swf/tags/video_tags.h>

#include <type_traits>

namespace marblewick {
namespace {

template <typename Tag>
std::unique_ptr<TSWFObject> Make() {
    return std::make_unique<Tag>();
}
// A row with void as its class has a name and flags but no object. The specialization is needed
// because make_unique<void> would not compile.
template <>
std::unique_ptr<TSWFObject> Make<void>() {
    return nullptr;
}

// A tag made for reading parses its actions, when it has any: decided by
// its class when this is compiled, not by casts at every tag read.
template <typename Tag>
std::unique_ptr<TSWFObject> MakeForReading() {
    auto tag = std::make_unique<Tag>();
    // The tests are separate, and a branch that does not apply is dropped at compile time; with a
    // plain if, the cast to an unrelated class would not compile.
    if constexpr (std::is_base_of_v<TSWFPlaceObject2, Tag>) static_cast<TSWFPlaceObject2&>(*tag).ParseActions = true;
    if constexpr (std::is_base_of_v<TSWFDoAction, Tag>) static_cast<TSWFDoAction&>(*tag).ParseActions = true;
    if constexpr (std::is_base_of_v<TSWFDefineButton, Tag>) static_cast<TSWFDefineButton&>(*tag).ParseActions = true;
    if constexpr (std::is_base_of_v<TSWFDefineButton2, Tag>) static_cast<TSWFDefineButton2&>(*tag).ParseActions = true;
    return tag;
}
template <>
std::unique_ptr<TSWFObject> MakeForReading<void>() {
    return nullptr;
}

template <typename Tag>
constexpr bool kHasClass = true;
template <>
constexpr bool kHasClass<void> = false;

// A row cannot leave its element out of the array, so one without a class puts in 0xFFFF. No
// record can have that code, since codes have ten bits and end at 1023.
constexpr uint16_t kReadCodes[] = {
#define MARBLEWICK_READ_CODE(code, name, cls, inSprite, longHeader) \
    (kHasClass<cls> ? uint16_t{code} : uint16_t{0xFFFF}),
    MARBLEWICK_SWF_TAGS(MARBLEWICK_READ_CODE)
#undef MARBLEWICK_READ_CODE
};

}  // namespace

// Null means either a code without a row or a row without a class; the sprite code then falls back
// to TSWFRawTag. ParseActions keeps its default here, which suits a copy that is filled by Assign.
std::unique_ptr<TSWFObject> CreateTagByCode(uint16_t code) {
    switch (code) {
#define MARBLEWICK_MAKE_TAG(code, name, cls, inSprite, longHeader) \
    case code:                                          \
        return Make<cls>();
        MARBLEWICK_SWF_TAGS(MARBLEWICK_MAKE_TAG)
#undef MARBLEWICK_MAKE_TAG
        default:
            return nullptr;
    }
}

// The choice for tags about to be filled from bytes or by a building visitor; null means the same
// as in CreateTagByCode.
std::unique_ptr<TSWFObject> CreateTagForReading(uint16_t code) {
    switch (code) {
#define MARBLEWICK_MAKE_READ_TAG(code, name, cls, inSprite, longHeader) \
    case code:                                               \
        return MakeForReading<cls>();
        MARBLEWICK_SWF_TAGS(MARBLEWICK_MAKE_READ_TAG)
#undef MARBLEWICK_MAKE_READ_TAG
        default:
            return nullptr;
    }
}

// The codes come in table order, which need not be numeric.
std::vector<uint16_t> ReadTagCodes() {
    std::vector<uint16_t> codes;
    for (uint16_t code : kReadCodes) {
        if (code != 0xFFFF) codes.push_back(code);
    }
    return codes;
}

std::string TagCodeName(uint16_t code) {
    switch (code) {
#define MARBLEWICK_TAG_NAME(code, name, cls, inSprite, longHeader) \
    case code:                                          \
        return #name;
        MARBLEWICK_SWF_TAGS(MARBLEWICK_TAG_NAME)
#undef MARBLEWICK_TAG_NAME
        default:
            // This word is also a signal: SpriteMayHold and VisitTagCode compare against it, so it
            // must change in all three places or not at all.
            return "Unknown";
    }
}

bool IsSpriteControlTag(uint16_t code) {
    switch (code) {
#define MARBLEWICK_IN_SPRITE(code, name, cls, inSprite, longHeader) \
    case code:                                           \
        return inSprite;
        MARBLEWICK_SWF_TAGS(MARBLEWICK_IN_SPRITE)
#undef MARBLEWICK_IN_SPRITE
        default:
            return false;
    }
}

bool AlwaysTakesLongHeader(uint16_t code) {
    switch (code) {
#define MARBLEWICK_LONG_HEADER(code, name, cls, inSprite, longHeader) \
    case code:                                                         \
        return longHeader;
        MARBLEWICK_SWF_TAGS(MARBLEWICK_LONG_HEADER)
#undef MARBLEWICK_LONG_HEADER
        default:
            // A code without a row takes the long header only once its body reaches 63 bytes.
            return false;
    }
}

// Reports both the code and its name. When building, either one is enough, and if both are given
// they must agree.
void VisitTagCode(FieldVisitor& v, uint16_t& code) {
    if (!v.Building()) {
        Field(v, "TagID", code);
        std::string name = TagCodeName(code);
        Field(v, "TagName", name);
        return;
    }
    std::string name;
    if (v.Present("TagName", false)) Field(v, "TagName", name);
    // TagID is also asked for when neither field is there, since no name is left to find the code
    // by.
    if (v.Present("TagID", false) || name.empty()) {
        Field(v, "TagID", code);
        // The code must fit the ten bits of the header word: 1024 * 64 is 65536, which would wrap
        // to 0 in 16 bits and come out as another tag.
        if (code > 1023) throw FieldError("TagID", std::to_string(code) + " is out of range 0 to 1023");
        if (!name.empty() && name != TagCodeName(code)) {
            throw FieldError("TagName", "'" + name + "' is not the name of tag " + std::to_string(code) + " (" +
                                            TagCodeName(code) + ")");
        }
        return;
    }
    // Tries the codes upwards, so the lowest match wins. "Unknown" is kept out, because it would
    // match the first code that has no row.
    for (uint16_t known = 0; known <= 1023 && name != "Unknown"; ++known) {
        if (TagCodeName(known) == name) {
            code = known;
            return;
        }
    }
    throw FieldError("TagName", "no tag is named '" + name + "'; give its TagID");
}

void EnvelopeFields(FieldVisitor& v, RecordEnvelope& envelope) {
    // Offset is offered only when the caller set it; the nested tags of a sprite leave it out.
    if (envelope.Offset) v.Derived("Offset", envelope.Offset);
    VisitTagCode(v, envelope.Code);
    v.Derived("BodySize", envelope.BodySize);
    // Reported only when a form was recorded. If it is absent while building, the value stays as
    // the caller set it, and 0 leaves the choice to the writer.
    if (v.Present("HeaderSize", envelope.HeaderSize != 0)) {
        v.Integer("HeaderSize", envelope.HeaderSize, 2, 6);
        // The range given to Integer still lets 3, 4 and 5 through.
        if (envelope.HeaderSize != 2 && envelope.HeaderSize != 6) throw FieldError("HeaderSize", "2 or 6 expected");
    }
}

}  // namespace marblewick
