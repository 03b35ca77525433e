/*
 * Reads, writes and visits two lists of numbered names, scenes first and frame labels second,
 * which share one entry type and one set of helpers. Counts and frame numbers use a
 * variable-length form of 32-bit integers that spends fewer bytes on small values.
 */
#include <marblewick/swf/tags/scene_tags.h>

namespace marblewick {
namespace {

void ReadList(TBitsEngine& engine, std::vector<TSWFSceneOrLabel>& list) {
    const uint32_t count = ReadEncodedU32(engine);
    list.clear();
    // Each entry takes at least two bytes, so the body bounds the count
    // before anything is kept for it.
    for (uint32_t i = 0; i < count; ++i) {
        TSWFSceneOrLabel entry;
        entry.Frame = ReadEncodedU32(engine);
        entry.Name = engine.ReadString();
        list.push_back(std::move(entry));
    }
}

void WriteList(TBitsEngine& engine, const std::vector<TSWFSceneOrLabel>& list, const char* what) {
    WriteEncodedU32(engine, static_cast<uint32_t>(list.size()));
    for (const auto& entry : list) {
        WriteEncodedU32(engine, entry.Frame);
        engine.WriteString(entry.Name, what);
    }
}

void ListFields(FieldVisitor& v, const char* name, const char* frame, std::vector<TSWFSceneOrLabel>& list) {
    // Both lists keep their number in Frame but show it under the name passed in: Offset for
    // scenes, FrameNum for labels.
    v.List(name, list.size(), Resizer(list), [&list, frame](FieldVisitor& e, size_t i) {
        Field(e, frame, list[i].Frame);
        StoredText(e, "Name", list[i].Name);
    });
}

}  // namespace

uint32_t ReadEncodedU32(TBitsEngine& engine) {
    uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        const uint8_t byte = engine.ReadByte();
        // Seven bits a byte, lowest group first: AC 02 gives 0x2C, then 2 << 7, together 300. The
        // fifth byte is shifted by 28, so just its low four bits land in the value, and reading
        // stops there even if its high bit is set.
        value |= static_cast<uint32_t>(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80)) break;
    }
    return value;
}

void WriteEncodedU32(TBitsEngine& engine, uint32_t value) {
    while (value >= 0x80) {
        // The high bit says that more follows. For 300 this writes 0xAC, the shift leaves 2, and
        // the last byte is 02.
        engine.WriteByte(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    engine.WriteByte(static_cast<uint8_t>(value));
}

void TSWFDefineSceneAndFrameLabelData::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineSceneAndFrameLabelData&>(source);
    Scenes = other.Scenes;
    FrameLabels = other.FrameLabels;
}

void TSWFDefineSceneAndFrameLabelData::ReadBody(TBitsEngine& engine) {
    ReadList(engine, Scenes);
    ReadList(engine, FrameLabels);
}

void TSWFDefineSceneAndFrameLabelData::WriteBody(TBitsEngine& engine) {
    WriteList(engine, Scenes, "scene Name");
    WriteList(engine, FrameLabels, "frame label Name");
}

void TSWFDefineSceneAndFrameLabelData::Fields(FieldVisitor& v) {
    ListFields(v, "Scenes", "Offset", Scenes);
    ListFields(v, "FrameLabels", "FrameNum", FrameLabels);
}

}  // namespace marblewick
