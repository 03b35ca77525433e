// The root of everything a movie writes, the tag base with its record
// header, and the base of tags that end in a block of raw data.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <span>
#include <vector>

#include <marblewick/swf/core/bits_engine.h>
#include <marblewick/swf/core/field_visitor.h>
#include <marblewick/swf/tags/tag_table.h>

namespace marblewick {

// The tag codes, named tagShowFrame, tagDefineFont2, ... after the table.
enum TagCode : uint16_t {
#define MARBLEWICK_TAG_CODE(code, name, cls, inSprite, longHeader) tag##name = code,
    MARBLEWICK_SWF_TAGS(MARBLEWICK_TAG_CODE)
#undef MARBLEWICK_TAG_CODE
};

// Root of tag objects (layer 0) and of the movie builder's objects (layer 1).
class TBasedSWFObject {
public:
    virtual ~TBasedSWFObject() = default;
    // Copies the state of another object of the same class.
    virtual void Assign(const TBasedSWFObject& source) = 0;
    virtual int ObjectLayer() const = 0;
    virtual uint8_t RequiredVersion() const { return 1; }
    virtual void WriteTag(TBitsEngine& engine) = 0;
};

class TSWFObject : public TBasedSWFObject {
public:
    void Assign(const TBasedSWFObject& source) override;
    int ObjectLayer() const override { return 0; }
    // Measures the body in a scratch stream, then writes the short or long
    // record header and the body.
    void WriteTag(TBitsEngine& engine) override;
    // Reads the body; BodySize holds its length. The engine lies over a
    // stream bounded to the body, so reading past it throws FormatError.
    virtual void ReadBody(TBitsEngine& engine);
    // Writes the body; it must end byte-aligned.
    virtual void WriteBody(TBitsEngine& engine);
    // Describes the fields of the body, in the order they are stored, for a
    // document to show or to build the tag from (see FieldVisitor). Values
    // the writer computes from others are Derived, not set.
    virtual void Fields(FieldVisitor& v) = 0;
    // The character the tag defines, for those that define one.
    virtual std::optional<uint16_t> CharacterId() const { return std::nullopt; }
    // What an error names the tag by: its name, and its character or depth
    // where it has one ("DefineShape3 (character 5)").
    virtual std::string Subject() const;

    uint32_t BodySize = 0;
    uint16_t TagID = 0;
    // The record header the tag is written with: 2 (short) or 6 (long) as
    // a reader found it where that was not the writer's own form; 0 for the
    // writer's own (long when the body needs it or the tag always takes it).
    uint8_t HeaderSize = 0;

protected:
    explicit TSWFObject(uint16_t tagID) : TagID(tagID) {}
    // WriteBody, with the tag's Subject() in front of an error it raises.
    void WriteNamedBody(TBitsEngine& engine);
    // The header in the tag's form (HeaderSize).
    void WriteOwnHeader(TBitsEngine& engine) const;
};

// Base of tags whose body ends in a block of raw data.
class TSWFDataObject : public TSWFObject {
public:
    // Writes the data part: through OnDataWrite when set, else the block.
    using DataWriter = std::function<void(TSWFDataObject& sender, TBitsEngine& engine)>;

    void Assign(const TBasedSWFObject& source) override;
    // With OnDataWrite and a DataWriteLength of 0 or more, the data goes from
    // the handler straight to the output: only the fixed part is measured in
    // the scratch stream. Otherwise as for every tag.
    void WriteTag(TBitsEngine& engine) override;

    // A block the tag only refers to; it must outlive every write.
    void SetData(const uint8_t* data, int32_t size);
    // A block the tag keeps.
    void SetOwnedData(std::vector<uint8_t> data);
    std::span<const uint8_t> DataBytes() const;
    // The data block, moved out when the tag keeps it (else copied); the
    // tag is left without data.
    std::vector<uint8_t> TakeData();

    const uint8_t* Data = nullptr;  // not owned unless OwnsData
    int32_t DataSize = 0;
    DataWriter OnDataWrite;
    bool OwnsData = false;
    // How many bytes OnDataWrite writes, when the handler knows it in
    // advance (-1: unknown). A handler that then writes another count makes
    // WriteTag throw StreamError.
    int64_t DataWriteLength = -1;

protected:
    using TSWFObject::TSWFObject;
    // Writes the data part; nothing while only the fixed part is measured.
    void WriteData(TBitsEngine& engine);
    // The data block as a bytes field; building keeps what the document gives.
    void DataField(FieldVisitor& v, const char* name);

private:
    bool fixedPartOnly_ = false;
    std::vector<uint8_t> ownedData_;
};

// A tag kept as its code and body bytes, for tags no class reads.
class TSWFRawTag : public TSWFObject {
public:
    explicit TSWFRawTag(uint16_t tagID) : TSWFObject(tagID) {}
    void Assign(const TBasedSWFObject& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    // The body as bytes.
    void Fields(FieldVisitor& v) override;

    std::vector<uint8_t> Body;
};

// The record header of one tag as read from a file.
struct RecordHeader {
    uint16_t TagID = 0;
    uint32_t BodySize = 0;
    uint32_t HeaderSize = 0;  // 2 or 6 bytes
};

// Writes a record header: long when the body has 63 bytes or more, or for the
// tag codes that always take the long form.
void WriteRecordHeader(TBitsEngine& engine, uint16_t tagID, uint32_t bodySize);
// The form the writer takes for a record: long or short.
bool TakesLongHeader(uint16_t tagID, uint32_t bodySize);
// A record header in the form asked for; a body of 63 bytes or more in the
// short form is refused (ValueError).
void WriteRecordHeader(TBitsEngine& engine, uint16_t tagID, uint32_t bodySize, bool isLong);
// The length of the record header that starts with start's first byte: 2,
// or 6 for the long form.
size_t RecordHeaderLength(std::span<const uint8_t> start);
// The record header at the start of bytes (RecordHeaderLength of them);
// fewer throw FormatError. Every reader of records decodes headers here.
RecordHeader DecodeRecordHeader(std::span<const uint8_t> bytes);
// Reads a record header from the engine's stream.
RecordHeader ReadRecordHeader(TBitsEngine& engine);

// The bytes of a body after what has been read of it (the engine lies over
// a stream bounded to the body).
std::vector<uint8_t> ReadRemainingBody(TBitsEngine& engine);

// Reads a tag body from bytes given in full: sets BodySize, calls ReadBody
// over a view bounded to the bytes, and returns how many bytes it consumed.
// version: the file's, which decides how its text is stored.
uint64_t ReadTagBody(TSWFObject& tag, std::span<const uint8_t> body, uint8_t version = kFirstUtf8Version);

}  // namespace marblewick
