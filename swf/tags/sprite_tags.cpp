/*
 * Reads, writes, copies and visits the body of a sprite: an ID, a frame count and a nested run of
 * tag records that stops at an End record or at the end of the body. ReadBody turns each nested
 * record into a tag object from the factory, and WriteBody has each object write itself back,
 * header included. NoEndTag, TrailingBytes and the HeaderSize of the nested tags keep details of
 * the layout that the parsed values would lose. Fields covers the same members for a visitor that
 * either reports a sprite or builds one.
 */
#include <marblewick/swf/tags/sprite_tags.h>

#include <algorithm>
#include <string>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>
#include <marblewick/swf/tags/tag_factory.h>

namespace marblewick {

void TSWFDefineSprite::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    // A source of another class makes this cast throw std::bad_cast before the sprite's own fields
    // change.
    const auto& other = dynamic_cast<const TSWFDefineSprite&>(source);
    SpriteID = other.SpriteID;
    FrameCount = other.FrameCount;
    NoEndTag = other.NoEndTag;
    TrailingBytes = other.TrailingBytes;
    ControlTags.clear();
    for (const auto& tag : other.ControlTags) {
        const auto* object = dynamic_cast<const TSWFObject*>(tag.get());
        if (!object) continue;
        // The copy is deep: a new object per nested tag, with a raw tag for a code that has no
        // class, so the two sprites share no tag objects.
        std::unique_ptr<TSWFObject> copy = CreateTagByCode(object->TagID);
        if (!copy) copy = std::make_unique<TSWFRawTag>(object->TagID);
        copy->Assign(*object);
        ControlTags.push_back(std::move(copy));
    }
}

// Nested tags can only raise the sprite's own minimum of 3: tags that need 5 and 8 give 8.
uint8_t TSWFDefineSprite::RequiredVersion() const {
    uint8_t version = 3;
    for (const auto& tag : ControlTags) version = std::max(version, tag->RequiredVersion());
    return version;
}

uint16_t TSWFDefineSprite::ShownFrames() const {
    return static_cast<uint16_t>(std::count_if(ControlTags.begin(), ControlTags.end(), [](const auto& tag) {
        const auto* object = dynamic_cast<const TSWFObject*>(tag.get());
        return object && object->TagID == tagShowFrame;
    }));
}

// Wider than the table's sprite flag: codes without a table row pass too, and ReadBody then keeps
// them as raw tags.
bool SpriteMayHold(uint16_t code) {
    return IsSpriteControlTag(code) || code == tagVideoFrame || code == tagSetBackgroundColor ||
           code == tagDoInitAction || TagCodeName(code) == "Unknown";
}

void TSWFDefineSprite::ReadBody(TBitsEngine& engine) {
    SpriteID = engine.ReadWord();
    FrameCount = engine.ReadWord();
    ControlTags.clear();
    TrailingBytes.clear();
    // Stays true unless an End record turns up, so a body that just runs out is written back
    // without one.
    NoEndTag = true;
    std::vector<uint8_t> body;
    // Every record takes at least its two header bytes: the loop ends.
    while (engine.Stream.Remaining() > 0) {
        const uint64_t offset = engine.Stream.Position();
        const RecordHeader header = ReadRecordHeader(engine);
        if (header.TagID == tagEnd) {  // any body it claims is kept as bytes after it
            NoEndTag = false;
            TrailingBytes = ReadRemainingBody(engine);
            break;
        }
        const std::string name = TagCodeName(header.TagID);
        // Tested before the length, so a tag that may not be here is named as such even if its
        // length is wrong too.
        if (!SpriteMayHold(header.TagID)) {
            throw FormatError("tag " + std::to_string(header.TagID) + " (" + name + ") at offset " +
                              std::to_string(offset) + " inside a sprite; a sprite holds only control tags");
        }
        // Must come before the resize below: a header can claim up to 4 GB, and this keeps the
        // claim within the bytes at hand.
        if (header.BodySize > engine.Stream.Remaining()) {
            throw FormatError("tag " + std::to_string(header.TagID) + " (" + name + ") at offset " +
                              std::to_string(offset) + " inside a sprite runs past the sprite's end");
        }
        body.resize(header.BodySize);
        if (!body.empty()) engine.Stream.ReadExact(body.data(), body.size());
        std::unique_ptr<TSWFObject> tag = CreateTagForReading(header.TagID);
        if (!tag) tag = std::make_unique<TSWFRawTag>(header.TagID);
        // Only an unusual header form is recorded. A 10-byte body under a 6-byte header stores 6,
        // unless its code always takes the long form; a 100-byte body under one stores nothing,
        // and WriteTag chooses again.
        if ((header.HeaderSize == 6) != TakesLongHeader(header.TagID, header.BodySize)) {
            tag->HeaderSize = static_cast<uint8_t>(header.HeaderSize);
        }
        try {
            ReadTagBody(*tag, body, engine.SWFVersion);
        } catch (const FormatError& error) {
            throw FormatError("tag " + std::to_string(header.TagID) + " (" + name + ") at offset " +
                              std::to_string(offset) + " inside the sprite: " + error.Reason());
        }
        ControlTags.push_back(std::move(tag));
    }
}

void TSWFDefineSprite::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(SpriteID);
    engine.WriteWord(FrameCount);
    for (auto& tag : ControlTags) tag->WriteTag(engine);
    if (!NoEndTag) engine.WriteWord(0);  // End
    engine.WriteBytes(TrailingBytes.data(), static_cast<int64_t>(TrailingBytes.size()));
}

void TSWFDefineSprite::Fields(FieldVisitor& v) {
    Field(v, "SpriteID", SpriteID);
    Field(v, "FrameCount", FrameCount);
    // The frames the control tags show, when they are not FrameCount.
    if (v.Building() || ShownFrames() != FrameCount) {
        v.Derived("ShownFrames", [this] { return static_cast<int64_t>(ShownFrames()); });
    }
    v.List("ControlTags", ControlTags.size(), Resizer(ControlTags), [this](FieldVisitor& e, size_t i) {
        auto& slot = ControlTags[i];
        RecordEnvelope envelope;
        envelope.Code = slot ? dynamic_cast<TSWFObject&>(*slot).TagID : 0;
        envelope.HeaderSize = slot ? dynamic_cast<TSWFObject&>(*slot).HeaderSize : 0;
        envelope.BodySize = [&slot] { return int64_t{dynamic_cast<TSWFObject&>(*slot).BodySize}; };
        EnvelopeFields(e, envelope);
        // Read only now, because EnvelopeFields fills in the code while building.
        const uint16_t code = envelope.Code;
        if (e.Building()) {
            if (!SpriteMayHold(code)) throw FieldError("TagID", "not a tag a sprite can hold");
            std::unique_ptr<TSWFObject> made = CreateTagForReading(code);
            if (!made) made = std::make_unique<TSWFRawTag>(code);
            made->HeaderSize = static_cast<uint8_t>(envelope.HeaderSize);
            // The slot must hold its tag before Fields is called on it below, since that call
            // fills the tag's members from the same visitor.
            slot = std::move(made);
        }
        dynamic_cast<TSWFObject&>(*slot).Fields(e);
    });
    if (v.Present("NoEndTag", NoEndTag)) {
        Field(v, "NoEndTag", NoEndTag);
    } else if (v.Building()) {
        // A field left out while building resets its member, so an object that is built again
        // keeps no old value.
        NoEndTag = false;
    }
    if (v.Present("TrailingBytes", !TrailingBytes.empty())) {
        v.Bytes("TrailingBytes", TrailingBytes);
    } else if (v.Building()) {
        TrailingBytes.clear();
    }
}

}  // namespace marblewick
