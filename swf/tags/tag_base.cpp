/*
 * Holds what tag objects share: reading and writing record headers, wrapping a body in one, and
 * two ways to hold a body as plain bytes. WriteTag normally produces the body before the header,
 * because the header states the body's length; derived classes supply the body through WriteBody
 * and ReadBody. HeaderSize 0 lets the code and size choose the header form, 6 forces the long one
 * and any other value the short one. Reading runs the other way: ReadRecordHeader first, then
 * ReadTagBody on a view of just that body.
 */
#include <marblewick/swf/tags/tag_base.h>

#include <marblewick/swf/tags/tag_factory.h>

#include <stdexcept>
#include <string>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>

namespace marblewick {

// TagID is not copied, so the target must already have the right code; TSWFRawTag, which serves
// many codes, copies it in its own Assign.
void TSWFObject::Assign(const TBasedSWFObject& source) {
    BodySize = dynamic_cast<const TSWFObject&>(source).BodySize;
    HeaderSize = dynamic_cast<const TSWFObject&>(source).HeaderSize;
}

std::string TSWFObject::Subject() const {
    const auto id = CharacterId();
    return TagCodeName(TagID) + (id ? " (character " + std::to_string(*id) + ")" : "");
}

void TSWFObject::WriteNamedBody(TBitsEngine& engine) {
    try {
        WriteBody(engine);
    } catch (const Error&) {
        RethrowWithin(Subject());
    }
}

void TSWFObject::WriteTag(TBitsEngine& engine) {
    auto* memory = dynamic_cast<MemoryStream*>(&engine.Stream);
    // The short cut needs the position at the very end, since the Erase and Seek calls below treat
    // whatever follows headerAt as this record. It also needs no pending bits, which would
    // otherwise come out after bytes already written.
    if (memory && memory->Position() == memory->Size() && engine.BitCount == 0) {
        // Into the stream itself, behind room for a long header: a large body
        // is not copied. A body that needs only the short header moves down.
        const uint64_t headerAt = memory->Position();
        const uint8_t room[6] = {};
        memory->Write(room, sizeof room);
        TBitsEngine bodyEngine(*memory, engine.SWFVersion);
        try {
            WriteNamedBody(bodyEngine);
        } catch (...) {
            // Takes the half-written record away again, so the stream is as long as before the
            // call.
            memory->Erase(headerAt, memory->Size() - headerAt);
            throw;
        }
        const uint64_t end = memory->Size();
        // With headerAt 100 and a body of 10 bytes, end is 116 and BodySize 10. A short header
        // then fills 100 and 101, the Erase removes 4 bytes at 102, and the record ends at 112. A
        // long header leaves nothing to erase.
        BodySize = static_cast<uint32_t>(end - headerAt - sizeof room);
        memory->Seek(headerAt);
        WriteOwnHeader(engine);
        const uint64_t bodyAt = memory->Position();
        memory->Erase(bodyAt, headerAt + sizeof room - bodyAt);  // the room a short header leaves
        // Back to the end, so the next tag can take the short cut too.
        memory->Seek(memory->Size());
        return;
    }
    // Elsewhere the body is gathered apart first, so that its length is known when the header goes
    // out.
    MemoryStream scratch;
    TBitsEngine bodyEngine(scratch, engine.SWFVersion);
    WriteNamedBody(bodyEngine);
    BodySize = static_cast<uint32_t>(scratch.Size());
    WriteOwnHeader(engine);
    if (BodySize > 0) engine.Stream.Write(scratch.Bytes().data(), scratch.Bytes().size());
}

void TSWFObject::WriteOwnHeader(TBitsEngine& engine) const {
    // A HeaderSize of 2 on a body that has grown to 63 bytes or more makes WriteRecordHeader throw
    // rather than write a wrong length.
    WriteRecordHeader(engine, TagID, BodySize, HeaderSize ? HeaderSize == 6 : TakesLongHeader(TagID, BodySize));
}

void TSWFObject::ReadBody(TBitsEngine&) {}

void TSWFObject::WriteBody(TBitsEngine&) {}

// A write callback is copied along with its length, without running it. Otherwise the bytes are
// copied into storage of this object, even if the source only borrowed them.
void TSWFDataObject::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDataObject&>(source);
    if (other.OnDataWrite) {
        OnDataWrite = other.OnDataWrite;
        DataWriteLength = other.DataWriteLength;
        return;
    }
    if (other.DataSize > 0) {
        const auto bytes = other.DataBytes();
        SetOwnedData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
}

void TSWFDataObject::WriteTag(TBitsEngine& engine) {
    // Without an announced length the base method is used, and the callback runs inside WriteBody
    // through WriteData. With one, the header can go first and the data straight to the target
    // stream, without being held in memory.
    if (!OnDataWrite || DataWriteLength < 0) {
        TSWFObject::WriteTag(engine);
        return;
    }
    MemoryStream scratch;
    TBitsEngine bodyEngine(scratch, engine.SWFVersion);
    // Makes WriteData do nothing, so scratch receives only the fields around the data. It must be
    // cleared on both ways out, or later writes would lose their data.
    fixedPartOnly_ = true;
    try {
        WriteNamedBody(bodyEngine);
    } catch (...) {
        fixedPartOnly_ = false;
        throw;
    }
    fixedPartOnly_ = false;
    // Added in 64 bits, so a sum beyond the 32-bit length field is seen instead of wrapping.
    const uint64_t total = scratch.Size() + static_cast<uint64_t>(DataWriteLength);
    if (total > UINT32_MAX) {
        throw StreamError("the body of tag " + std::to_string(TagID) + " would hold " + std::to_string(total) +
                          " bytes, more than a record can state");
    }
    BodySize = static_cast<uint32_t>(total);
    WriteOwnHeader(engine);
    if (scratch.Size() > 0) engine.Stream.Write(scratch.Bytes().data(), scratch.Bytes().size());
    const uint64_t start = engine.Stream.Position();
    OnDataWrite(*this, engine);
    // Bits still pending would be missing from the count below.
    engine.FlushBits(true);
    const uint64_t written = engine.Stream.Position() - start;
    // The header is already out with the announced length, so a mismatch can only be reported; the
    // bytes stay in the stream.
    if (written != static_cast<uint64_t>(DataWriteLength)) {
        throw StreamError("the data of tag " + std::to_string(TagID) + " came to " + std::to_string(written) +
                          " bytes where " + std::to_string(DataWriteLength) + " were announced");
    }
}

// Only borrows the bytes: the caller must keep them alive while this object uses them.
void TSWFDataObject::SetData(const uint8_t* data, int32_t size) {
    ownedData_.clear();
    Data = data;
    DataSize = data ? size : 0;
    OwnsData = false;
}

void TSWFDataObject::SetOwnedData(std::vector<uint8_t> data) {
    ownedData_ = std::move(data);
    // Data points into ownedData_, so a change to that vector must set Data and DataSize again.
    Data = ownedData_.data();
    DataSize = static_cast<int32_t>(ownedData_.size());
    OwnsData = true;
}

std::span<const uint8_t> TSWFDataObject::DataBytes() const {
    if (!Data || DataSize <= 0) return {};
    return {Data, static_cast<size_t>(DataSize)};
}

std::vector<uint8_t> TSWFDataObject::TakeData() {
    std::vector<uint8_t> data;
    const std::span<const uint8_t> bytes = DataBytes();
    // The vector is moved out only when Data still covers the whole of it; a borrowed or narrowed
    // range is copied. Either way the object ends up without data.
    if (OwnsData && bytes.data() == ownedData_.data() && bytes.size() == ownedData_.size()) {
        data = std::move(ownedData_);
    } else {
        data.assign(bytes.begin(), bytes.end());
    }
    ownedData_ = {};
    Data = nullptr;
    DataSize = 0;
    OwnsData = false;
    return data;
}

void TSWFDataObject::WriteData(TBitsEngine& engine) {
    if (fixedPartOnly_) return;
    if (OnDataWrite) {
        OnDataWrite(*this, engine);
    } else if (DataSize > 0) {
        engine.Stream.Write(Data, static_cast<size_t>(DataSize));
    }
}

// 63 in the six-bit length field marks the long form, so 62 is the largest length a short header
// can state.
bool TakesLongHeader(uint16_t tagID, uint32_t bodySize) { return bodySize >= 63 || AlwaysTakesLongHeader(tagID); }

void WriteRecordHeader(TBitsEngine& engine, uint16_t tagID, uint32_t bodySize) {
    WriteRecordHeader(engine, tagID, bodySize, TakesLongHeader(tagID, bodySize));
}

void WriteRecordHeader(TBitsEngine& engine, uint16_t tagID, uint32_t bodySize, bool isLong) {
    if (!isLong && bodySize >= 63) throw ValueError("a body of 63 bytes or more takes the long header");
    // The code takes the upper ten bits and the length the lower six: tag 9 with 3 bytes gives 9 *
    // 64 + 3 = 579, or 0x0243, stored low byte first as 43 02.
    const uint16_t word = static_cast<uint16_t>(tagID * 64 + (isLong ? 63 : bodySize));
    const uint8_t bytes[2] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)};
    engine.Stream.Write(bytes, 2);
    if (isLong) engine.WriteDWord(bodySize);
}

// The length field lies in the first byte, so one byte decides. Empty input gives 2, which is why
// DecodeRecordHeader checks the size as well.
size_t RecordHeaderLength(std::span<const uint8_t> start) {
    return start.size() >= 1 && (start[0] & 0x3F) == 0x3F ? 6 : 2;
}

RecordHeader DecodeRecordHeader(std::span<const uint8_t> bytes) {
    if (bytes.size() < 2 || bytes.size() < RecordHeaderLength(bytes)) {
        throw FormatError("record header cut short");
    }
    RecordHeader header;
    const uint16_t word = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    header.TagID = static_cast<uint16_t>(word >> 6);
    header.BodySize = word & 0x3F;
    header.HeaderSize = 2;
    if (header.BodySize == 63) {
        // Widened before shifting, so a high top byte does not land in the sign bit of an int.
        header.BodySize = uint32_t{bytes[2]} | (uint32_t{bytes[3]} << 8) | (uint32_t{bytes[4]} << 16) |
                          (uint32_t{bytes[5]} << 24);
        header.HeaderSize = 6;
    }
    return header;
}

// Takes two bytes and then four more only for a long header, so the stream is left exactly at the
// start of the body.
RecordHeader ReadRecordHeader(TBitsEngine& engine) {
    uint8_t bytes[6];
    engine.Stream.ReadExact(bytes, 2);
    const size_t length = RecordHeaderLength(std::span<const uint8_t>(bytes, 2));
    if (length > 2) engine.Stream.ReadExact(bytes + 2, length - 2);
    return DecodeRecordHeader(std::span<const uint8_t>(bytes, length));
}

void TSWFRawTag::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFRawTag&>(source);
    TagID = other.TagID;
    Body = other.Body;
}

std::vector<uint8_t> ReadRemainingBody(TBitsEngine& engine) {
    std::vector<uint8_t> rest(static_cast<size_t>(engine.Stream.Remaining()));
    if (!rest.empty()) engine.Stream.ReadExact(rest.data(), rest.size());
    return rest;
}

void TSWFRawTag::ReadBody(TBitsEngine& engine) { Body = ReadRemainingBody(engine); }

void TSWFRawTag::WriteBody(TBitsEngine& engine) { engine.WriteBytes(Body.data(), static_cast<int64_t>(Body.size())); }

// BodySize is set before ReadBody, which may consult it. The return value is the number of bytes
// consumed, from which a caller can tell whether some were left over.
uint64_t ReadTagBody(TSWFObject& tag, std::span<const uint8_t> body, uint8_t version) {
    ReadView view(body);
    TBitsEngine engine(view, version);
    tag.BodySize = static_cast<uint32_t>(body.size());
    tag.ReadBody(engine);
    return view.Position();
}

void TSWFDataObject::DataField(FieldVisitor& v, const char* name) {
    // The visitor works on a copy, because the current bytes may be borrowed; when building, the
    // result becomes owned data.
    std::vector<uint8_t> data(DataBytes().begin(), DataBytes().end());
    v.Bytes(name, data);
    if (v.Building()) SetOwnedData(std::move(data));
}

void TSWFRawTag::Fields(FieldVisitor& v) { v.Bytes("Body", Body); }

}  // namespace marblewick
