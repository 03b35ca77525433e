/*
 * Builds small Flash movies from UTF-16 text files with BuildUnicodeDemo, then parses the written
 * file back and checks its header, its tag order and the fields of its font and text field. The
 * fixture gives each test its own folder and a set of options pointing into it. A test writes the
 * input first, runs the build, then calls Read, which depends on the output file being there. The
 * remaining cases cover very short input, repeated builds, stream failures and a font file
 * supplied beside the input.
 */
#include "app/unicode_demo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <marblewick/platform/errors.h>
#include <marblewick/platform/file_stream.h>
#include <marblewick/swf/tags/swf_file_reader.h>
#include <marblewick/swf/tags/edit_text.h>
#include <marblewick/swf/tags/font_tags.h>
#include <marblewick/swf/tags/tag_factory.h>

namespace marblewick {
namespace {

class UnicodeDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the path, so tests of this fixture that run at the
        // same time do not share or delete each other's files.
        folder_ = std::filesystem::temp_directory_path() /
                  ("marblewick-demo-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder_);
        options_.OutputPath = (folder_ / "UnicodeDemo.swf").string();
        options_.InputPath = (folder_ / "UnicodeInput.txt").string();
        options_.FontFile = (folder_ / "Arialuni.ttf").string();  // not there
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    void WriteInput(const std::vector<uint8_t>& bytes) {
        std::ofstream(options_.InputPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Writes the byte order mark FF FE and then each unit with its low byte first, so U+4E2D
    // becomes 2D 4E. Tests that need a broken or cut input call WriteInput with raw bytes instead.
    void WriteText(const std::u16string& text) {
        std::vector<uint8_t> bytes = {0xFF, 0xFE};
        for (char16_t unit : text) bytes.push_back(uint8_t(unit)), bytes.push_back(uint8_t(unit >> 8));
        WriteInput(bytes);
    }

    // An entry of tags is null when its code has no class to read it, so check the code before
    // dereferencing one.
    struct Movie {
        SwfHeader header;
        std::vector<std::unique_ptr<TSWFObject>> tags;
        std::vector<uint16_t> codes;
    };
    Movie Read() {
        Movie movie;
        const auto bytes = ReadWholeFile(options_.OutputPath);
        ReadView file(bytes);
        SwfFileReader reader(file);
        movie.header = reader.Header;
        TagRecord record;
        while (reader.Next(record)) {
            movie.codes.push_back(record.Header.TagID);
            auto tag = CreateTagForReading(record.Header.TagID);
            if (tag) ReadTagBody(*tag, record.Body);
            // Pushed even when null, so that tags[i] and codes[i] describe the same record.
            movie.tags.push_back(std::move(tag));
        }
        return movie;
    }

    std::filesystem::path folder_;
    UnicodeDemoOptions options_;
};

TEST_F(UnicodeDemoTest, WideTextMovie) {
    WriteText(u"Gr\u00FC\u00DFe \u4E2D\u6587 \uD55C");
    const UnicodeDemoResult result = BuildUnicodeDemo(options_);
    // SetUp names a font file that does not exist; the build must go on without it and only report
    // that nothing was registered.
    EXPECT_FALSE(result.FontRegistered);
    const Movie movie = Read();
    EXPECT_EQ(std::string(movie.header.Signature.begin(), movie.header.Signature.end()), "CWS");
    EXPECT_EQ(movie.header.Version, 6);
    EXPECT_EQ(movie.header.FrameCount, 1);
    // DefineFont2, DefineEditText, PlaceObject2, ShowFrame and End. The font comes before the
    // field that uses it, and the tests rely on tags[0] being the font and tags[1] the field.
    EXPECT_EQ(movie.codes, (std::vector<uint16_t>{48, 37, 26, 1, 0}));
    const auto& font = dynamic_cast<const TSWFDefineFont2&>(*movie.tags[0]);
    EXPECT_TRUE(font.FontFlagsWideCodes);
    EXPECT_TRUE(std::is_sorted(font.CodeTable.begin(), font.CodeTable.end()));
    EXPECT_EQ(font.FontID, 1);
    const auto& field = dynamic_cast<const TSWFDefineEditText&>(*movie.tags[1]);
    EXPECT_EQ(field.CharacterID, 2);
    EXPECT_EQ(field.VariableName, "textedit");
    // The literal is split before the "e" because a hex escape takes every hex digit that follows,
    // so "\x9Fe" would be read as one oversized character.
    EXPECT_EQ(field.InitialText, "Gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD\xE6\x96\x87 \xED\x95\x9C");
    EXPECT_TRUE(field.Multiline && field.Border && field.WordWrap && field.UseOutlines);
    // Measured in twips, twenty to a pixel: 200 is 10 pixels, 9800 is 490 and 4800 is 240. The
    // font height of 300 below is 15 pixels.
    EXPECT_EQ(field.Bounds.ToRec(), (TSWFRectRec{200, 9800, 200, 4800}));
    EXPECT_EQ(field.FontHeight, 300);
}

TEST_F(UnicodeDemoTest, EightBitTextMovie) {
    WriteText(u"caf\u00E9");
    BuildUnicodeDemo(options_);
    const Movie movie = Read();
    const auto& font = dynamic_cast<const TSWFDefineFont2&>(*movie.tags[0]);
    EXPECT_FALSE(font.FontFlagsWideCodes);
    // In code order, not in the text's order c, a, f, U+00E9.
    EXPECT_EQ(font.CodeTable, (std::vector<uint16_t>{'a', 'c', 'f', 0xE9}));
    // The 8-bit form, written as UTF-8 at version 6.
    EXPECT_EQ(dynamic_cast<const TSWFDefineEditText&>(*movie.tags[1]).InitialText, "caf\xC3\xA9");
}

TEST_F(UnicodeDemoTest, ShortAndOddInputs) {
    // A byte order mark alone is valid, empty input: the movie still has its font and field, but
    // with no glyphs and no text.
    WriteInput({0xFF, 0xFE});
    UnicodeDemoResult result = BuildUnicodeDemo(options_);
    EXPECT_EQ(result.TextUnits, 0u);
    EXPECT_EQ(result.Glyphs, 0u);
    Movie movie = Read();
    EXPECT_FALSE(dynamic_cast<const TSWFDefineEditText&>(*movie.tags[1]).HasText);
    EXPECT_TRUE(dynamic_cast<const TSWFDefineFont2&>(*movie.tags[0]).GlyphShapeTable.empty());

    WriteInput({0xFF, 0xFE, 'A', 0, 'B'});  // the odd last byte is not text
    result = BuildUnicodeDemo(options_);
    EXPECT_EQ(result.TextUnits, 1u);
    movie = Read();
    EXPECT_EQ(dynamic_cast<const TSWFDefineEditText&>(*movie.tags[1]).InitialText, "A");

    // One byte cannot hold the byte order mark. The build flags this in its result rather than
    // throwing.
    WriteInput({0xFF});
    result = BuildUnicodeDemo(options_);
    EXPECT_TRUE(result.InputTooShort);
    EXPECT_EQ(result.TextUnits, 0u);
    EXPECT_EQ(DecodeUnicodeInput(std::vector<uint8_t>{}), u"");
}

TEST_F(UnicodeDemoTest, SecondRunGivesTheSameFile) {
    WriteText(u"Same \u4E2D text");
    BuildUnicodeDemo(options_);
    const auto first = ReadWholeFile(options_.OutputPath);
    BuildUnicodeDemo(options_);
    EXPECT_EQ(ReadWholeFile(options_.OutputPath), first);
}

TEST_F(UnicodeDemoTest, MissingInputOrUnwritableOutput) {
    // No input has been written yet, so this failure comes from reading. The later one uses good
    // input and fails on the output folder.
    EXPECT_THROW(BuildUnicodeDemo(options_), StreamError);
    WriteText(u"x");
    BuildUnicodeDemo(options_);
    const auto before = ReadWholeFile(options_.OutputPath);
    UnicodeDemoOptions bad = options_;
    bad.OutputPath = (folder_ / "missing-folder" / "UnicodeDemo.swf").string();
    EXPECT_THROW(BuildUnicodeDemo(bad), StreamError);
    EXPECT_EQ(ReadWholeFile(options_.OutputPath), before);
}

TEST_F(UnicodeDemoTest, PrivateFontFileIsRegisteredForTheBuild) {
    WriteText(u"A");
    // The copy goes to the path SetUp left empty. The file name says nothing of the face inside,
    // so Face must be set to match. The test needs this system font installed, since copy_file
    // throws without it.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", options_.FontFile);
    options_.Face = "DejaVu Sans";
    const UnicodeDemoResult result = BuildUnicodeDemo(options_);
    EXPECT_TRUE(result.FontRegistered);
    EXPECT_EQ(result.FaceUsed, "DejaVu Sans");
}

}  // namespace
}  // namespace marblewick
