// LZMA-compressed movies ("ZWS"): written without an end marker, read with
// or without one (as xz writes it), and bounded against hostile prefixes.
#include <marblewick/swf/core/lzma_streams.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/core/swf_stream.h>
#include <marblewick/swf/tags/swf_file_reader.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;

using test::FixedBodyStream;

// A version-13 movie of many small records, the End tag last, as saved.
std::vector<uint8_t> SavedMovie(SwfCompression compression) {
    FixedBodyStream swf(0, 0, 11000, 8000, 24.0f);
    for (int i = 0; i < 3000; ++i) {
        swf.Body.WriteU8(0x04);  // SetBackgroundColor, 3 bytes
        swf.Body.WriteU8(0x02);
        swf.Body.WriteU8(static_cast<uint8_t>(i));
        swf.Body.WriteU8(static_cast<uint8_t>(i >> 8));
        swf.Body.WriteU8(static_cast<uint8_t>(i * 7));
    }
    swf.Body.WriteU8(0);
    swf.Body.WriteU8(0);
    swf.SetCompression(compression);
    swf.SetVersion(13);
    MemoryStream out;
    swf.SaveToStream(out);
    return out.Bytes();
}

// The file as its reader gives it: the header fields, every record and the
// notes, in text.
std::string ReadBack(const std::vector<uint8_t>& file) {
    ReadView view(file);
    SwfFileReader reader(view);
    std::string text = std::to_string(reader.Header.Version) + " " + std::to_string(reader.Header.FileLength) + " " +
                       std::to_string(reader.Header.FrameRate) + ";";
    TagRecord record;
    while (reader.Next(record)) {
        text += std::to_string(record.Header.TagID) + ":" + ToHex({record.Body.begin(), record.Body.end()}) + ";";
    }
    for (const auto& note : reader.Finish()) text += " note: " + note;
    return text;
}

TEST(LzmaMovie, ReadsBackAsThePlainMovie) {
    const auto plain = SavedMovie(SwfCompression::None);
    const auto packed = SavedMovie(SwfCompression::Lzma);
    EXPECT_EQ(std::string(packed.begin(), packed.begin() + 3), "ZWS");
    EXPECT_EQ(packed[3], 13);
    EXPECT_EQ(ToHex({packed.begin() + 4, packed.begin() + 8}), ToHex({plain.begin() + 4, plain.begin() + 8}));
    // The compressed length counts the data after the properties.
    const uint32_t compressed = packed[8] | packed[9] << 8 | packed[10] << 16 | static_cast<uint32_t>(packed[11]) << 24;
    EXPECT_EQ(compressed, packed.size() - 8 - kLzmaPrefixSize);
    EXPECT_LT(packed.size(), plain.size() / 4);
    EXPECT_EQ(ReadBack(packed), ReadBack(plain));
}

// xz writes the older LZMA container: the properties, the size (unknown:
// all ones) and data that ends with an end marker. Its data behind our
// prefix makes a movie that reads as the plain one.
TEST(LzmaMovie, ReadsDataThatEndsWithAMarker) {
    const auto plain = SavedMovie(SwfCompression::None);
    const auto dir = std::filesystem::temp_directory_path() / ("marblewick-lzma-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / "body", std::ios::binary);
        out.write(reinterpret_cast<const char*>(plain.data() + 8), static_cast<std::streamsize>(plain.size() - 8));
    }
    const std::string command = "xz --format=lzma --stdout " + (dir / "body").string() + " > " + (dir / "body.lzma").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(dir / "body.lzma", std::ios::binary);
    const std::vector<uint8_t> alone{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove_all(dir);
    ASSERT_GT(alone.size(), 13u);

    std::vector<uint8_t> file(plain.begin(), plain.begin() + 8);
    file[0] = 'Z';
    const uint32_t length = static_cast<uint32_t>(alone.size() - 13);
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(length >> (8 * i)));
    file.insert(file.end(), alone.begin(), alone.begin() + 5);  // the properties
    file.insert(file.end(), alone.begin() + 13, alone.end());
    EXPECT_EQ(ReadBack(file), ReadBack(plain));
}

TEST(LzmaMovie, MalformedFilesAreRefusedOrNoted) {
    const auto good = SavedMovie(SwfCompression::Lzma);
    // The prefix cut short, and a properties byte past 224.
    EXPECT_THROW(ReadBack({good.begin(), good.begin() + 12}), FormatError);
    auto badProperties = good;
    badProperties[12] = 225;
    EXPECT_THROW(ReadBack(badProperties), FormatError);
    // The data cut short: the record it cuts is named.
    try {
        ReadBack({good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)});
        ADD_FAILURE() << "a movie cut in half read";
    } catch (const FormatError& error) {
        EXPECT_NE(std::string(error.what()).find("runs past the end of the data"), std::string::npos) << error.what();
    }
    // Corrupt data.
    auto corrupt = good;
    for (size_t i = 40; i < corrupt.size(); i += 3) corrupt[i] ^= 0x5A;
    EXPECT_THROW(ReadBack(corrupt), FormatError);
}

// A file of a few bytes that claims 4 GiB of output and a 4 GiB dictionary
// gets a dictionary its input can justify (the sanitizers' allocator would
// stop the test on a 4 GiB one), and reads as what it is: data cut short.
TEST(LzmaMovie, HugeClaimsOfATinyFileCostNoMemory) {
    const auto file = Hex("5A 57 53 0D FF FF FF FF 10 00 00 00 5D FF FF FF FF 00 00 00 00 00 00 00 00 00 00");
    std::string result;
    try {
        result = ReadBack(file);
    } catch (const FormatError& error) {
        result = error.what();
    }
    EXPECT_FALSE(result.empty());
}

}  // namespace
}  // namespace marblewick
