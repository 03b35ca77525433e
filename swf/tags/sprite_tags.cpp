#include <marblewick/swf/tags/sprite_tags.h>

#include <algorithm>
#include <string>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>
#include <marblewick/swf/tags/tag_factory.h>

namespace marblewick {

bool IsSpriteControlTag(uint16_t code) {
    switch (code) {
        case tagShowFrame:
        case 4:   // PlaceObject
        case 5:   // RemoveObject
        case tagDoAction:
        case tagStartSound:
        case tagSoundStreamHead:
        case tagSoundStreamBlock:
        case tagPlaceObject2:
        case 28:  // RemoveObject2
        case tagFrameLabel:
        case tagSoundStreamHead2:
        case 70:  // PlaceObject3
        case 89:  // StartSound2
            return true;
        default:
            return false;
    }
}

void TSWFDefineSprite::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineSprite&>(source);
    SpriteID = other.SpriteID;
    FrameCount = other.FrameCount;
    ControlTags.clear();
    for (const auto& tag : other.ControlTags) {
        const auto* object = dynamic_cast<const TSWFObject*>(tag.get());
        if (!object) continue;
        std::unique_ptr<TSWFObject> copy = CreateTagByCode(object->TagID);
        if (!copy) copy = std::make_unique<TSWFRawTag>(object->TagID);
        copy->Assign(*object);
        ControlTags.push_back(std::move(copy));
    }
}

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

void TSWFDefineSprite::ReadBody(TBitsEngine& engine) {
    SpriteID = engine.ReadWord();
    FrameCount = engine.ReadWord();
    ControlTags.clear();
    std::vector<uint8_t> body;
    // Every record takes at least its two header bytes: the loop ends.
    while (engine.Stream.Remaining() > 0) {
        const uint64_t offset = engine.Stream.Position();
        const RecordHeader header = ReadRecordHeader(engine);
        if (header.TagID == tagEnd) break;
        const std::string name = TagCodeName(header.TagID);
        if (!IsSpriteControlTag(header.TagID)) {
            throw FormatError("tag " + std::to_string(header.TagID) + " (" + name + ") at offset " +
                              std::to_string(offset) + " inside a sprite; a sprite holds only control tags");
        }
        if (header.BodySize > engine.Stream.Remaining()) {
            throw FormatError("tag " + std::to_string(header.TagID) + " (" + name + ") at offset " +
                              std::to_string(offset) + " inside a sprite runs past the sprite's end");
        }
        body.resize(header.BodySize);
        if (!body.empty()) engine.Stream.ReadExact(body.data(), body.size());
        std::unique_ptr<TSWFObject> tag = CreateTagForReading(header.TagID);
        if (!tag) tag = std::make_unique<TSWFRawTag>(header.TagID);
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
    engine.WriteWord(0);  // End
}

}  // namespace marblewick
