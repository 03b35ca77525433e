/*
 * Exercises the byte-level layer: in-memory streams and bounded views, conversions between code
 * page 1252, UTF-8 and UTF-16, zlib inflation under a size limit, and the replacing of a file on
 * disk. The tests share no state, each building its own input. Only the last one touches the disk,
 * and it needs a child process, because the signal it raises must kill the writer and not the test
 * run.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/file_stream.h>
#include "platform/code_page.h"
#include <marblewick/platform/errors.h>
#include <marblewick/swf/core/zlib_streams.h>

namespace marblewick {
namespace {

// Writing after a seek replaces bytes in place, so the length stays 6. From position 4 only two
// bytes are left, so an exact read of three throws rather than returning a short count.
TEST(MemoryStream, OverwriteAfterSeekAndStrictReads) {
    MemoryStream stream;
    stream.Write("abcdef", 6);
    stream.Seek(2);
    stream.Write("XY", 2);
    EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), "abXYef");
    stream.Seek(4);
    char buffer[4] = {};
    EXPECT_THROW(stream.ReadExact(buffer, 3), FormatError);
    EXPECT_THROW(stream.Seek(7), StreamError);
}

// Taking a view moves the outer one past the taken bytes: the inner view gets 2 and 3, and the
// outer goes on at 4.
TEST(ReadView, TakeViewIsBounded) {
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    ReadView view(bytes);
    view.ReadU8();
    ReadView inner = view.TakeView(2);
    EXPECT_EQ(inner.ReadU8(), 2);
    EXPECT_EQ(inner.ReadU8(), 3);
    EXPECT_THROW(inner.ReadU8(), FormatError);
    EXPECT_EQ(view.ReadU8(), 4);
    EXPECT_THROW(view.TakeView(2), FormatError);
    EXPECT_THROW(view.Write("x", 1), StreamError);
}

TEST(CodePage, Windows1252Conversions) {
    EXPECT_EQ(AnsiToUtf8("A\xE9\x80\x9F"), "A\xC3\xA9\xE2\x82\xAC\xC5\xB8");
    // 0x81 has no character in Windows-1252 and becomes the control code of the same value.
    EXPECT_EQ(AnsiToUtf16("\x80\x81"), u"\u20AC\u0081");
    EXPECT_EQ(Utf16ToAnsi(u"\u20AC\u00E9\u4E2D"), "\x80\xE9?");
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    // Half a surrogate pair has no UTF-8 form, so U+FFFD takes its place.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80x"), u"\U0001F600x");
    EXPECT_EQ(Utf8ToUtf16("\xC3"), u"\uFFFD");
}

TEST(Zlib, InflateStopsAtTheLimitAndRejectsCorruptData) {
    MemoryStream packed;
    {
        DeflateStream deflate(packed);
        const std::vector<uint8_t> zeros(100000, 0);
        deflate.Write(zeros.data(), zeros.size());
        deflate.Finish();
    }
    const auto full = Inflate(packed.Bytes(), 200000);
    EXPECT_TRUE(full.complete);
    EXPECT_EQ(full.bytes.size(), 100000u);
    const auto exact = Inflate(packed.Bytes(), 100000);
    EXPECT_TRUE(exact.complete);
    EXPECT_EQ(exact.excess, 0u);
    // Output past the limit is counted but not kept: 100000 - 1000 = 99000.
    const auto limited = Inflate(packed.Bytes(), 1000);
    EXPECT_TRUE(limited.complete);
    EXPECT_EQ(limited.excess, 99000u);
    EXPECT_EQ(limited.bytes.size(), 1000u);
    // A copy, so that the cut below still starts from intact data.
    auto corrupt = packed.Bytes();
    corrupt[0] = 0x00;
    EXPECT_THROW(Inflate(corrupt, 200000), FormatError);
    // Input that merely ends early is reported through the flag, not thrown.
    const auto cut = Inflate(std::span(packed.Bytes()).first(packed.Size() / 2), 200000);
    EXPECT_FALSE(cut.complete);
}

// SIGTERM in the middle of a write ends the program without leaving the
// temporary file behind, and an existing file stays as it was.
TEST(ReplaceFileDeathTest, ATerminatedWriteLeavesNoTemporaryFile) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("marblewick-signal-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // The threadsafe style runs this test again from its top in the child, so the setup has to
    // give the same state when repeated.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "movie.swf").string();
    ReplaceFile(path, [](ByteStream& out) { out.Write("old", 3); });
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReplaceFile(path,
                            [](ByteStream& out) {
                                out.Write("new", 3);
                                std::raise(SIGTERM);
                            }),
                testing::KilledBySignal(SIGTERM), "");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename(), "movie.swf");
        ++files;
    }
    EXPECT_EQ(files, 1u);
    EXPECT_EQ(ReadWholeFile(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace marblewick
