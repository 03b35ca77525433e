/*
 * Moves two small tags between body bytes, members and documents: a fixed set of product and build
 * numbers, and an identifier that fills its whole body. ReadBody and WriteBody must go through the
 * members in the same order, since nothing in the body names them. The 64-bit numbers travel as
 * two 32-bit words through a pair of helpers.
 */
#include <marblewick/swf/tags/tool_info_tags.h>

namespace marblewick {
namespace {

// The low word comes first. It is read in a statement of its own because C++ does not fix which
// operand of | is evaluated first. The words 2 and 1 give 2 + 1 * 2^32 = 4294967298.
uint64_t ReadQuad(TBitsEngine& engine) {
    const uint64_t low = engine.ReadDWord();
    return low | uint64_t{engine.ReadDWord()} << 32;
}

void WriteQuad(TBitsEngine& engine, uint64_t value) {
    engine.WriteDWord(static_cast<uint32_t>(value));
    engine.WriteDWord(static_cast<uint32_t>(value >> 32));
}

}  // namespace

void TSWFProductInfo::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFProductInfo&>(source);
    ProductId = other.ProductId;
    Edition = other.Edition;
    MajorVersion = other.MajorVersion;
    MinorVersion = other.MinorVersion;
    BuildNumber = other.BuildNumber;
    CompilationDate = other.CompilationDate;
}

void TSWFProductInfo::ReadBody(TBitsEngine& engine) {
    ProductId = engine.ReadDWord();
    Edition = engine.ReadDWord();
    MajorVersion = engine.ReadByte();
    MinorVersion = engine.ReadByte();
    BuildNumber = ReadQuad(engine);
    CompilationDate = ReadQuad(engine);
}

void TSWFProductInfo::WriteBody(TBitsEngine& engine) {
    engine.WriteDWord(ProductId);
    engine.WriteDWord(Edition);
    engine.WriteByte(MajorVersion);
    engine.WriteByte(MinorVersion);
    WriteQuad(engine, BuildNumber);
    WriteQuad(engine, CompilationDate);
}

void TSWFProductInfo::Fields(FieldVisitor& v) {
    Field(v, "ProductId", ProductId);
    Field(v, "Edition", Edition);
    Field(v, "MajorVersion", MajorVersion);
    Field(v, "MinorVersion", MinorVersion);
    // Full 64-bit values take text in a document only beyond 2^63; both
    // fields stay far below.
    int64_t build = static_cast<int64_t>(BuildNumber), date = static_cast<int64_t>(CompilationDate);
    v.Integer("BuildNumber", build, 0, INT64_MAX);
    v.Integer("CompilationDate", date, 0, INT64_MAX);
    // The visitor worked on signed copies, so values built from a document are stored back here;
    // otherwise the members stay untouched.
    if (v.Building()) BuildNumber = static_cast<uint64_t>(build), CompilationDate = static_cast<uint64_t>(date);
}

void TSWFDebugID::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    UUID = dynamic_cast<const TSWFDebugID&>(source).UUID;
}

// The body has no length field: the identifier is as long as the body.
void TSWFDebugID::ReadBody(TBitsEngine& engine) { UUID = ReadRemainingBody(engine); }

void TSWFDebugID::WriteBody(TBitsEngine& engine) { engine.WriteBytes(UUID.data(), static_cast<int64_t>(UUID.size())); }

void TSWFDebugID::Fields(FieldVisitor& v) { v.Bytes("UUID", UUID); }

}  // namespace marblewick
