// Helpers shared by the tests: bytes from hex text and back, and writing
// through an engine into memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <span>

#include <gtest/gtest.h>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/swf/core/bits_engine.h>
#include <marblewick/swf/core/swf_stream.h>
#include <marblewick/swf/tags/tag_factory.h>

namespace marblewick::test {

// "78 00 05" -> {0x78, 0x00, 0x05}; spaces are ignored.
inline std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    int high = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else continue;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(static_cast<uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return bytes;
}

inline std::string ToHex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// The bytes that write() sends through a fresh engine over a memory stream,
// for a file of the version given.
inline std::vector<uint8_t> Written(const std::function<void(TBitsEngine&)>& write,
                                    uint8_t version = kFirstUtf8Version) {
    MemoryStream stream;
    TBitsEngine engine(stream, version);
    write(engine);
    return stream.Bytes();
}

// The tag an object writes, read back through the tag factory; nullptr when
// the object writes nothing.
inline std::unique_ptr<TSWFObject> ReadBack(TBasedSWFObject& object) {
    const auto bytes = Written([&](TBitsEngine& e) { object.WriteTag(e); });
    if (bytes.empty()) return nullptr;
    MemoryStream stream(bytes);
    TBitsEngine engine(stream);
    const RecordHeader header = ReadRecordHeader(engine);
    auto tag = CreateTagByCode(header.TagID);
    if (tag) ReadTagBody(*tag, std::span<const uint8_t>(bytes).subspan(header.HeaderSize));
    return tag;
}

// A tag writes the expected record and needs the expected version; read
// back through the tag factory it consumes its whole body and writes the
// same bytes again.
inline void CheckRecordRoundTrip(TSWFObject& tag, const std::string& record, uint8_t version) {
    const auto bytes = Written([&](TBitsEngine& e) { tag.WriteTag(e); });
    EXPECT_EQ(ToHex(bytes), ToHex(Hex(record)));
    EXPECT_EQ(tag.RequiredVersion(), version);

    MemoryStream stream(bytes);
    TBitsEngine engine(stream);
    const RecordHeader header = ReadRecordHeader(engine);
    auto read = CreateTagByCode(header.TagID);
    ASSERT_TRUE(read);
    const std::span<const uint8_t> body(bytes.data() + header.HeaderSize, header.BodySize);
    EXPECT_EQ(ReadTagBody(*read, body), header.BodySize);
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { read->WriteTag(e); })), ToHex(bytes));
}

// A tag made by hand and the record it must write, worked out from its
// layout, with the version it needs: a row of a table of examples checked
// by CheckRecordRoundTrip.
struct TagExample {
    const char* name;
    std::function<std::unique_ptr<TSWFObject>()> make;
    const char* record;
    uint8_t version;
};
inline void PrintTo(const TagExample& example, std::ostream* os) { *os << example.name; }

// A container whose body is whatever the test puts there.
class FixedBodyStream : public TBasedSWFStream {
public:
    using TBasedSWFStream::TBasedSWFStream;
    void BuildBody() override {}
};

// One record of written output.
struct Record {
    uint16_t tag;
    uint32_t headerSize;
    std::vector<uint8_t> body;
};

// The records of written output, End tag included.
inline std::vector<Record> Records(const std::vector<uint8_t>& bytes) {
    std::vector<Record> records;
    MemoryStream stream(bytes);
    TBitsEngine engine(stream);
    while (stream.Remaining() > 0) {
        const RecordHeader header = ReadRecordHeader(engine);
        Record record{header.TagID, header.HeaderSize, std::vector<uint8_t>(header.BodySize)};
        stream.ReadExact(record.body.data(), record.body.size());
        records.push_back(std::move(record));
    }
    return records;
}

inline uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// A fixture with a folder of its own for the files a test writes, named
// for the test and removed after it.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() /
                  ("marblewick-" + std::string(info->test_suite_name()) + "-" + info->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // Writes bytes to a file of the folder and returns its path.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const auto path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path folder_;
};

}  // namespace marblewick::test
