/*
 * Copies, reads, writes and exposes two small tags: FileAttributes, a 32-bit set of flags, and
 * Metadata, a single string. Five flags become separate bools and the remaining bits are gathered
 * in ReservedBits, from which WriteBody puts them back. Fields shows or fills the same members
 * through a visitor.
 */
#include <marblewick/swf/tags/file_attributes.h>

namespace marblewick {
namespace {

// The flags of the field's first byte (the field is stored little-endian,
// so its top byte comes last: the flags are the top byte of the whole).
constexpr uint32_t kDirectBlit = 0x40;
constexpr uint32_t kGPU = 0x20;
constexpr uint32_t kHasMetadata = 0x10;
constexpr uint32_t kActionScript3 = 0x08;
constexpr uint32_t kUseNetwork = 0x01;
// The mask comes to 0x79, which leaves 0x80, 0x04 and 0x02 of the flags byte to ReservedBits.
constexpr uint32_t kNamedBits = kDirectBlit | kGPU | kHasMetadata | kActionScript3 | kUseNetwork;

}  // namespace

void TSWFFileAttributes::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFFileAttributes&>(source);
    UseDirectBlit = other.UseDirectBlit;
    UseGPU = other.UseGPU;
    HasMetadata = other.HasMetadata;
    ActionScript3 = other.ActionScript3;
    UseNetwork = other.UseNetwork;
    ReservedBits = other.ReservedBits;
}

void TSWFFileAttributes::ReadBody(TBitsEngine& engine) {
    // The flags are in the first byte as stored, bit 7 first.
    const uint8_t flags = engine.ReadByte();
    const uint32_t rest = engine.ReadByte() | engine.ReadByte() << 8 | engine.ReadByte() << 16;
    UseDirectBlit = flags & kDirectBlit;
    UseGPU = flags & kGPU;
    HasMetadata = flags & kHasMetadata;
    ActionScript3 = flags & kActionScript3;
    UseNetwork = flags & kUseNetwork;
    // A flags byte of 0x88 sets ActionScript3 and leaves 0x80 here. The other bytes move up past
    // it, so a rest of 1 makes the whole 0x180.
    ReservedBits = (flags & ~kNamedBits & 0xFF) | rest << 8;
}

void TSWFFileAttributes::WriteBody(TBitsEngine& engine) {
    // The named bits are masked out so that the bools alone decide them. Otherwise a ReservedBits
    // of 0x09 would turn on ActionScript3 and UseNetwork.
    uint32_t flags = ReservedBits & ~kNamedBits;
    if (UseDirectBlit) flags |= kDirectBlit;
    if (UseGPU) flags |= kGPU;
    if (HasMetadata) flags |= kHasMetadata;
    if (ActionScript3) flags |= kActionScript3;
    if (UseNetwork) flags |= kUseNetwork;
    engine.WriteDWord(flags);
}

void TSWFFileAttributes::Fields(FieldVisitor& v) {
    Field(v, "UseDirectBlit", UseDirectBlit);
    Field(v, "UseGPU", UseGPU);
    Field(v, "HasMetadata", HasMetadata);
    Field(v, "ActionScript3", ActionScript3);
    Field(v, "UseNetwork", UseNetwork);
    bool reserved = ReservedBits != 0;
    if (v.Has("ReservedBits", reserved)) {
        Field(v, "ReservedBits", ReservedBits);
    } else if (v.Building()) {
        // Without this, an object being filled would keep the reserved bits it held before.
        ReservedBits = 0;
    }
}

void TSWFMetadata::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    Metadata = dynamic_cast<const TSWFMetadata&>(source).Metadata;
}

void TSWFMetadata::ReadBody(TBitsEngine& engine) { Metadata = engine.ReadString(); }

void TSWFMetadata::WriteBody(TBitsEngine& engine) { engine.WriteString(Metadata, "Metadata"); }

void TSWFMetadata::Fields(FieldVisitor& v) { StoredText(v, "Metadata", Metadata); }

}  // namespace marblewick
