// DefineSprite: a movie clip with a timeline of its own, held as the control
// tags of its frames (placements, removals, frame labels, frame scripts,
// sounds and ShowFrame), ended by an End tag.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

class TSWFDefineSprite : public TSWFObject {
public:
    TSWFDefineSprite() : TSWFObject(tagDefineSprite) {}
    // Copies the control tags that are tag objects; builder objects stay
    // with their owner.
    void Assign(const TBasedSWFObject& source) override;
    // 3, or more when a control tag needs it.
    uint8_t RequiredVersion() const override;
    // Reads the control tags up to the End tag (or the body's end), and
    // keeps the bytes after the End tag. A tag the format does not define is
    // kept raw; so are the few others players take inside a sprite
    // (SpriteMayHold). A definition tag, a sprite inside a sprite among
    // them, throws FormatError naming it, as does a control tag whose own
    // body is malformed. FrameCount is kept as stored: frames counts the
    // ShowFrame tags actually there.
    void ReadBody(TBitsEngine& engine) override;
    // Writes the ID, FrameCount as set, each control object and the End tag.
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::optional<uint16_t> CharacterId() const override { return SpriteID; }

    // The ShowFrame tags among the control tags.
    uint16_t ShownFrames() const;

    uint16_t SpriteID = 0;
    uint16_t FrameCount = 0;
    // A body that ends without its End tag is written back so.
    bool NoEndTag = false;
    // Bytes after the End tag, within the body.
    std::vector<uint8_t> TrailingBytes;
    // Tags read from a file, or the builder's placements and scripts; owned.
    std::vector<std::unique_ptr<TBasedSWFObject>> ControlTags;
};

// Whether a sprite may hold a tag of the code: its control tags, and what
// players also take there (VideoFrame, SetBackgroundColor, DoInitAction,
// and codes the format does not define, which they skip).
bool SpriteMayHold(uint16_t code);

}  // namespace marblewick
