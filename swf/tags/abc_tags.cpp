/*
 * Copies, reads, writes and lists a tag of ActionScript bytecode. TagID picks the layout: flags
 * and a name come first under tagDoABC alone, so reading, writing and listing must test it alike.
 */
#include <marblewick/swf/tags/abc_tags.h>

namespace marblewick {

void TSWFDoABC::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDoABC&>(source);
    Flags = other.Flags;
    Name = other.Name;
    ABCData = other.ABCData;
}

void TSWFDoABC::ReadBody(TBitsEngine& engine) {
    if (TagID == tagDoABC) {
        Flags = engine.ReadDWord();
        Name = engine.ReadString();
    }
    // Takes all that is left of the body, so it must be read last.
    ABCData = ReadRemainingBody(engine);
}

void TSWFDoABC::WriteBody(TBitsEngine& engine) {
    if (TagID == tagDoABC) {
        engine.WriteDWord(Flags);
        engine.WriteString(Name, "DoABC Name");
    }
    engine.WriteBytes(ABCData.data(), static_cast<int64_t>(ABCData.size()));
}

void TSWFDoABC::Fields(FieldVisitor& v) {
    if (TagID == tagDoABC) {
        Field(v, "Flags", Flags);
        StoredText(v, "Name", Name);
    }
    v.Bytes("ABCData", ABCData);
}

}  // namespace marblewick
