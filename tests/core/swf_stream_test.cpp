#include <marblewick/swf/core/swf_stream.h>

#include <gtest/gtest.h>
#include <sched.h>
#include <zlib.h>

#include <filesystem>
#include <random>

#include <marblewick/platform/errors.h>
#include <marblewick/platform/file_stream.h>
#include <marblewick/swf/core/zlib_streams.h>
#include <marblewick/swf/tags/swf_file_reader.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;

using test::FixedBodyStream;

std::vector<uint8_t> Saved(TBasedSWFStream& swf) {
    MemoryStream out;
    swf.SaveToStream(out);
    return out.Bytes();
}

TEST(SWFContainer, EmptyDefaultContainer) {
    FixedBodyStream swf;
    EXPECT_EQ(ToHex(Saved(swf)), ToHex(Hex("46 57 53 05 0D 00 00 00 00 00 00 00 00")));
    EXPECT_EQ(swf.HeaderSize(), 13u);
}

TEST(SWFContainer, FrameSizeAndRate) {
    FixedBodyStream swf(0, 0, 10000, 5000, 12.0f);
    swf.FrameCount = 1;
    const auto bytes = Saved(swf);
    ASSERT_EQ(bytes.size(), 21u);
    EXPECT_EQ(ToHex({bytes.begin() + 8, bytes.end()}), ToHex(Hex("78 00 04 E2 00 00 09 C4 00  00 0C  01 00")));
    EXPECT_EQ(swf.HeaderSize(), 21u);
    EXPECT_FLOAT_EQ(swf.GetFrameRate(), 12.0f);
}

TEST(SWFContainer, ReversedFrameSizeIsOrderedWhenWritten) {
    FixedBodyStream swf(10000, 5000, 0, 0, 12.0f);
    const auto bytes = Saved(swf);
    EXPECT_EQ(ToHex({bytes.begin() + 8, bytes.begin() + 17}), ToHex(Hex("78 00 04 E2 00 00 09 C4 00")));
}

TEST(SWFContainer, VersionRules) {
    FixedBodyStream swf;
    swf.SetCompressed(true);
    EXPECT_EQ(swf.Version, 6);
    swf.SetVersion(4);
    EXPECT_EQ(swf.Version, 6);
    swf.SetCompressed(false);
    EXPECT_EQ(swf.Version, 6);
    swf.SetVersion(4);
    EXPECT_EQ(swf.Version, 4);

    FixedBodyStream eight;
    eight.SetVersion(8);
    eight.Compression = SwfCompression::Zlib;  // set directly: saving still keeps 6 or above
    EXPECT_EQ(Saved(eight)[3], 8);
    FixedBodyStream five;
    five.Compression = SwfCompression::Zlib;
    EXPECT_EQ(Saved(five)[3], 6);
    FixedBodyStream lzma;
    lzma.SetCompression(SwfCompression::Lzma);
    EXPECT_EQ(lzma.Version, 13);
    lzma.SetVersion(9);
    EXPECT_EQ(lzma.Version, 13);
}

TEST(SWFContainer, CompressedFileInflatesToThePlainFile) {
    FixedBodyStream swf(0, 0, 11000, 8000, 24.0f);
    for (int i = 0; i < 5000; ++i) swf.Body.WriteU8(static_cast<uint8_t>(i * 7));
    swf.SetVersion(7);
    const auto plain = Saved(swf);
    swf.SetCompressed(true);
    const auto packed = Saved(swf);
    EXPECT_EQ(std::string(packed.begin(), packed.begin() + 3), "CWS");
    EXPECT_EQ(std::vector<uint8_t>(packed.begin() + 3, packed.begin() + 8),
              std::vector<uint8_t>(plain.begin() + 3, plain.begin() + 8));
    EXPECT_EQ(swf.FileLength, plain.size());
    EXPECT_EQ(packed[8], 0x78);  // zlib header, default level
    EXPECT_EQ(packed[9], 0x9C);
    std::vector<uint8_t> inflated(plain.size() - 8);
    uLongf size = inflated.size();
    ASSERT_EQ(uncompress(inflated.data(), &size, packed.data() + 8, packed.size() - 8), Z_OK);
    EXPECT_EQ(size, plain.size() - 8);
    EXPECT_EQ(inflated, std::vector<uint8_t>(plain.begin() + 8, plain.end()));
    EXPECT_EQ(swf.Body.Position(), swf.Body.Size());
}

// One-piece compression: a zlib stream at the default level that inflates
// to the input, and where zlib is run too, never larger than zlib's own.
TEST(DeflateWhole, InflatesToTheInputAndIsNoLargerThanZlib) {
    std::mt19937 random(7);
    const auto text = [&](size_t size) {
        std::vector<uint8_t> bytes(size);
        for (auto& b : bytes) b = static_cast<uint8_t>("the quick brown fox "[random() % 20]);
        return bytes;
    };
    const auto noise = [&](size_t size) {
        std::vector<uint8_t> bytes(size);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        return bytes;
    };
    const std::vector<std::vector<uint8_t>> inputs = {
        {}, {0x42}, text(100), noise(100), text(64 * 1024), noise(64 * 1024), text(64 * 1024 + 1),
        std::vector<uint8_t>(3'000'000, 0x11), text(2'000'000),
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.size());
        MemoryStream out;
        DeflateWhole(input, out);
        const std::vector<uint8_t>& packed = out.Bytes();
        ASSERT_GE(packed.size(), 2u);
        EXPECT_EQ(packed[0], 0x78);
        std::vector<uint8_t> inflated(input.size() + 1);
        uLongf size = inflated.size();
        ASSERT_EQ(uncompress(inflated.data(), &size, packed.data(), packed.size()), Z_OK);
        inflated.resize(size);
        EXPECT_TRUE(inflated == input);
        std::vector<uint8_t> classic(compressBound(input.size()));
        uLongf classicSize = classic.size();
        ASSERT_EQ(compress2(classic.data(), &classicSize, input.data(), input.size(), Z_DEFAULT_COMPRESSION), Z_OK);
        if (input.size() <= 64 * 1024) {
            EXPECT_LE(packed.size(), classicSize);
        }
    }
}

// A large input mostly compressed already: its noise is stored while the
// text between is still deflated, in one stream that inflates to the input.
// A large input mostly compressible is deflated whole, noise and all.
TEST(DeflateWhole, StoresWhatIsCompressedAlready) {
    std::mt19937 random(11);
    const auto append = [&](std::vector<uint8_t>& bytes, size_t size, bool noise) {
        for (size_t i = 0; i < size; ++i) {
            bytes.push_back(noise ? static_cast<uint8_t>(random()) : static_cast<uint8_t>("a tag header "[i % 13]));
        }
    };
    std::vector<uint8_t> mostlyNoise, mostlyText;
    for (int i = 0; i < 24; ++i) append(mostlyNoise, 100'000, true), append(mostlyNoise, 20'000, false);
    for (int i = 0; i < 24; ++i) append(mostlyText, 20'000, true), append(mostlyText, 100'000, false);
    for (const auto* input : {&mostlyNoise, &mostlyText}) {
        MemoryStream out;
        DeflateWhole(*input, out);
        const std::vector<uint8_t>& packed = out.Bytes();
        std::vector<uint8_t> inflated(input->size() + 1);
        uLongf size = inflated.size();
        ASSERT_EQ(uncompress(inflated.data(), &size, packed.data(), packed.size()), Z_OK);
        inflated.resize(size);
        EXPECT_TRUE(inflated == *input);
        const size_t noise = input == &mostlyNoise ? 24 * 100'000 : 24 * 20'000;
        EXPECT_GT(packed.size(), noise);
        // Stored in blocks of 64 KiB, text sharing a block with noise stored
        // with it: no more than the input and 5 bytes a stored block; noise
        // deflated whole costs little more than itself.
        EXPECT_LE(packed.size(), input == &mostlyNoise ? input->size() + input->size() / 8000 + 64 : noise * 103 / 100);
    }
}

// Large inputs go in pieces, each deflated on its own and joined: every
// join must inflate, whatever bit a piece ends on and whether its last block
// is stored or coded, and the bytes must not depend on how many processors
// there were to deflate them.
TEST(DeflateWhole, PiecesJoinIntoOneStreamTheSameOnOneProcessor) {
    std::mt19937 random(13);
    std::vector<uint8_t> mixed;
    while (mixed.size() < 9'000'000) {
        const size_t run = 1000 + random() % 300'000;
        const bool noise = random() % 3 == 0;
        for (size_t i = 0; i < run; ++i) {
            mixed.push_back(noise ? static_cast<uint8_t>(random()) : static_cast<uint8_t>("glyph records "[random() % 14]));
        }
    }
    const auto deflate = [](std::span<const uint8_t> input) {
        MemoryStream out;
        DeflateWhole(input, out);
        return out.Bytes();
    };
    for (const size_t size : {size_t{512 * 1024}, size_t{512 * 1024 + 7}, size_t{1'300'001}, size_t{4'194'304},
                              size_t{8'999'999}}) {
        SCOPED_TRACE(size);
        const std::span<const uint8_t> input(mixed.data(), size);
        const std::vector<uint8_t> packed = deflate(input);
        std::vector<uint8_t> inflated(size + 1);
        uLongf inflatedSize = inflated.size();
        ASSERT_EQ(uncompress(inflated.data(), &inflatedSize, packed.data(), packed.size()), Z_OK);
        ASSERT_EQ(inflatedSize, size);
        EXPECT_TRUE(std::equal(input.begin(), input.end(), inflated.begin()));
        // Within a few bytes a piece of what one piece would take.
        std::vector<uint8_t> whole(compressBound(size));
        uLongf wholeSize = whole.size();
        ASSERT_EQ(compress2(whole.data(), &wholeSize, input.data(), size, Z_DEFAULT_COMPRESSION), Z_OK);
        EXPECT_LE(packed.size(), wholeSize + wholeSize / 100);

        cpu_set_t all, one;
        ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        const std::vector<uint8_t> alone = deflate(input);
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
        EXPECT_TRUE(alone == packed);
    }
}

class SaveToFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("marblewick-save-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    size_t FilesInFolder() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder_), {}));
    }
    std::filesystem::path folder_;
};

TEST_F(SaveToFileTest, SavingTwiceGivesTheSameFile) {
    FixedBodyStream swf(0, 0, 100, 100, 1.0f);
    swf.Body.WriteU8(0);
    swf.Body.WriteU8(0);
    const std::string path = (folder_ / "movie.swf").string();
    swf.SaveToFile(path);
    const auto first = ReadWholeFile(path);
    swf.SaveToFile(path);
    EXPECT_EQ(ReadWholeFile(path), first);
    EXPECT_EQ(first, Saved(swf));
    EXPECT_EQ(FilesInFolder(), 1u);  // no temporary file left behind
}

// A failed save leaves the old file as it was and no temporary file behind.
TEST_F(SaveToFileTest, FailedSaveKeepsTheOldFile) {
    const std::string path = (folder_ / "movie.swf").string();
    FixedBodyStream good;
    good.SaveToFile(path);
    const auto before = ReadWholeFile(path);
    EXPECT_THROW(ReplaceFile(path,
                             [](ByteStream& out) {
                                 out.WriteU8(1);
                                 throw StreamError("disk full");
                             }),
                 StreamError);
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_EQ(FilesInFolder(), 1u);
}

// The one header writer: a rectangle stored wider than it needs, a
// compressed file of an old version as given, and the body as it was; the
// reader gives back every field.
TEST(SWFContainer, HeaderWriterAndReaderAgree) {
    SwfHeader header;
    header.Signature = {'C', 'W', 'S'};
    header.Version = 5;
    header.FrameSize = {0, 8000, 0, 6000};
    header.FrameSizeBits = 20;
    header.FrameRate = 0x0C00;
    MemoryStream body;
    body.Write(Hex("40 00 00 00").data(), 4);  // ShowFrame, End
    MemoryStream file;
    WriteSwfFile(file, header, body);
    EXPECT_EQ(ToHex(body.Bytes()), "40 00 00 00");
    EXPECT_EQ(header.FileLength, 8u + 11u + 4u + 4u);
    EXPECT_EQ(file.Bytes()[3], 5);

    ReadView view(file.View());
    SwfFileReader reader(view);
    EXPECT_EQ(reader.Header.FrameSizeBits, 20);
    EXPECT_EQ(reader.Header.FrameSize, header.FrameSize);
    EXPECT_EQ(reader.Header.FrameRate, 0x0C00);
    EXPECT_EQ(reader.Header.FileLength, header.FileLength);
    TagRecord record;
    ASSERT_TRUE(reader.Next(record));
    EXPECT_EQ(record.Header.TagID, tagShowFrame);
    ASSERT_TRUE(reader.Next(record));
    EXPECT_EQ(record.Header.TagID, tagEnd);
    EXPECT_EQ(reader.Finish(), std::vector<std::string>{});

    header.FrameSizeBits = 8;  // too narrow for 8000
    EXPECT_THROW(WriteSwfFile(file, header, body), ValueError);
}

TEST_F(SaveToFileTest, UnwritableFolderIsAStreamError) {
    FixedBodyStream swf;
    EXPECT_THROW(swf.SaveToFile((folder_ / "missing" / "movie.swf").string()), StreamError);
}

}  // namespace
}  // namespace marblewick
