// The extractor: bitmaps to straight RGBA and PNG or JPEG files, sounds to
// MP3 and WAVE files, and the extract command's folder, manifest and exit
// codes.
#include <marblewick/swf/extract/asset_extractor.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/build_command.h"
#include "app/extract_command.h"
#include <marblewick/swf/tags/edit_text.h>
#include <marblewick/swf/tags/font_info_tags.h>
#include <marblewick/swf/tags/font_tags.h>
#include <marblewick/swf/tags/text_tags.h>
#include <marblewick/platform/errors.h>
#include <marblewick/platform/file_stream.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& data) {
    uLongf size = compressBound(data.size());
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress(out.data(), &size, data.data(), data.size()), Z_OK);
    out.resize(size);
    return out;
}

struct LosslessCase {
    const char* name;
    bool alpha;
    uint8_t format;
    uint16_t width, height;
    uint8_t tableSize;
    const char* data;      // as inflated
    const char* expected;  // straight RGBA, row by row
};

// Each layout, worked out by hand: rows of colour-mapped and 15-bit
// bitmaps pad to 4 bytes; colours with alpha are divided by it.
TEST(LosslessPixels, EveryLayoutGivesStraightRgba) {
    const LosslessCase cases[] = {
        {"32-bit", false, bitmapRGB32, 2, 1, 0, "00 FF 00 00  00 01 02 03", "FF 00 00 FF  01 02 03 FF"},
        // Premultiplied 80 40 00 at alpha 80 is FF 80 00; alpha 0 gives 0.
        {"32-bit with alpha", true, bitmapRGB32, 2, 1, 0, "80 80 40 00  00 00 00 00", "FF 80 00 80  00 00 00 00"},
        // Two colours, a row of three indices padded to four, two rows.
        {"colour-mapped", false, bitmapColorMapped, 3, 2, 1, "10 20 30  40 50 60  00 01 00 00  01 01 00 00",
         "10 20 30 FF  40 50 60 FF  10 20 30 FF  40 50 60 FF  40 50 60 FF  10 20 30 FF"},
        {"colour-mapped with alpha", true, bitmapColorMapped, 1, 1, 0, "40 20 00 40  00 00 00 00",
         "FF 80 00 40"},
        // 0 11111 00000 00001: red full, blue 1 (of 31) -> 08; one pixel
        // padded to 4 bytes.
        {"15-bit", false, bitmapRGB15, 1, 1, 0, "7C 01 00 00", "FF 00 08 FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TSWFDefineBitsLossless> bitmap;
        if (c.alpha) {
            bitmap = std::make_unique<TSWFDefineBitsLossless2>();
        } else {
            bitmap = std::make_unique<TSWFDefineBitsLossless>();
        }
        bitmap->BitmapFormat = c.format;
        bitmap->BitmapWidth = c.width;
        bitmap->BitmapHeight = c.height;
        bitmap->BitmapColorTableSize = c.tableSize;
        bitmap->ZlibBitmapData = Deflated(Hex(c.data));
        const DecodedPicture picture = LosslessPixels(*bitmap);
        EXPECT_EQ(picture.Width, c.width);
        EXPECT_EQ(ToHex(picture.Rgba), ToHex(Hex(c.expected)));
    }
    TSWFDefineBitsLossless shortData;
    shortData.BitmapWidth = 2, shortData.BitmapHeight = 2;
    shortData.ZlibBitmapData = Deflated(Hex("00 01 02 03"));
    EXPECT_THROW(LosslessPixels(shortData), FormatError);
}

TEST(StandaloneJpeg, DropsTheEmptyPairAndMergesTables) {
    EXPECT_EQ(ToHex(StandaloneJpeg(Hex("FF D9 FF D8 FF D8 AA FF D9"))), "FF D8 AA FF D9");
    EXPECT_EQ(ToHex(StandaloneJpeg(Hex("FF D8 AA FF D9"), Hex("FF D8 DB 01 FF D9"))), "FF D8 DB 01 AA FF D9");
    EXPECT_EQ(ToHex(StandaloneJpeg(Hex("FF D8 AA FF D9"), Hex("FF D9 FF D8 FF D8 DB 01 FF D9"))),
              "FF D8 DB 01 AA FF D9");
    EXPECT_EQ(ToHex(StandaloneJpeg(Hex("FF D8 AA FF D9"))), "FF D8 AA FF D9");
}

// The 44-byte header of a PCM WAVE file, field by field.
TEST(WaveFile, HeaderStatesTheSamples) {
    const auto wave = WaveFile(Hex("01 00 02 00 03 00 04 00"), 22050, 2, 16);
    EXPECT_EQ(ToHex(wave),
              "52 49 46 46 2C 00 00 00 57 41 56 45 66 6D 74 20 10 00 00 00 01 00 02 00 22 56 00 00 88 58 01 00 "
              "04 00 10 00 64 61 74 61 08 00 00 00 01 00 02 00 03 00 04 00");
}

TEST(AssetExtractor, SoundsBecomeMp3AndWaveFiles) {
    TSWFDefineSound mp3;
    mp3.SoundId = 4, mp3.SoundFormat = soundMP3, mp3.SoundRate = rate22k, mp3.SoundSampleCount = 576;
    mp3.SetOwnedData(Hex("FF F3 40 C0 01 02"));
    AssetExtractor extractor;
    auto assets = extractor.Extract(mp3);
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].Extension, "mp3");
    EXPECT_EQ(ToHex(assets[0].Bytes), "FF F3 40 C0 01 02");
    EXPECT_EQ(assets[0].SampleRate, 22050u);

    TSWFDefineSound pcm;
    pcm.SoundId = 5, pcm.SoundFormat = soundUncompressedLE, pcm.SoundRate = rate11k, pcm.SoundSize = false;
    pcm.SetOwnedData(Hex("80 81"));
    assets = extractor.Extract(pcm);
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].Extension, "wav");
    EXPECT_EQ(ToHex(std::vector<uint8_t>(assets[0].Bytes.end() - 2, assets[0].Bytes.end())), "80 81");
    EXPECT_EQ(assets[0].Bytes[34], 8);  // bits a sample

    extractor.Kinds = {"image"};
    EXPECT_TRUE(extractor.Extract(pcm).empty());
}

// A static text's glyphs become characters through its font's code table
// (wide codes as UTF-16, one-byte codes of an old movie as Windows-1252); a
// record that moves down starts a line. An edit text gives its initial text.
TEST(AssetExtractor, TextsBecomeUtf8) {
    AssetExtractor extractor;
    extractor.Version = 5;
    TSWFDefineFont2 font;
    font.FontID = 3, font.FontFlagsWideCodes = true;
    font.CodeTable = {'H', 'i', 0x4E16};
    TSWFDefineFontInfo info;
    info.FontID = 4;
    info.CodeTable = {0xE9};  // é in Windows-1252
    EXPECT_TRUE(extractor.Extract(font).empty());
    EXPECT_TRUE(extractor.Extract(info).empty());
    TSWFDefineText text;
    text.CharacterID = 9;
    auto first = std::make_unique<TSWFTextRecord>();
    first->SetFontID(3);
    first->GlyphEntries = {{0, 0}, {0, 1}, {0, 2}};
    auto second = std::make_unique<TSWFTextRecord>();
    second->SetFontID(4);
    second->SetYOffset(400);
    second->GlyphEntries = {{0, 0}, {0, 7}};  // index 7 is past the table
    text.TextRecords.push_back(std::move(first));
    text.TextRecords.push_back(std::move(second));
    auto assets = extractor.Extract(text);
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(std::string(assets[0].Bytes.begin(), assets[0].Bytes.end()), "Hi\u4E16\n\u00E9\uFFFD");

    TSWFDefineEditText edit;
    edit.CharacterID = 10, edit.HasText = true, edit.InitialText = "caf\u00E9";
    assets = extractor.Extract(edit);
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].Extension, "txt");
    EXPECT_EQ(std::string(assets[0].Bytes.begin(), assets[0].Bytes.end()), "caf\u00E9");
}

// The main timeline's stream comes when the tags are through: its blocks'
// frames in order; a second head starts it over.
TEST(AssetExtractor, StreamBlocksMakeOneFile) {
    AssetExtractor extractor;
    TSWFSoundStreamHead2 head;
    head.StreamSoundCompression = soundMP3, head.StreamSoundRate = rate22k, head.StreamSoundType = true;
    extractor.Extract(head);
    for (const char* frames : {"FF F3 01", "FF F3 02"}) {
        TSWFSoundStreamBlock block;
        block.IsMP3 = true, block.SampleCount = 576;
        block.SetOwnedData(Hex(frames));
        EXPECT_TRUE(extractor.Extract(block).empty());
    }
    const auto assets = extractor.Finish();
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].Kind, "stream");
    EXPECT_FALSE(assets[0].CharacterID);
    EXPECT_EQ(ToHex(assets[0].Bytes), "FF F3 01 FF F3 02");
    EXPECT_EQ(assets[0].SampleCount, 1152u);
    EXPECT_EQ(assets[0].Channels, 2);
    EXPECT_TRUE(extractor.Finish().empty());
}

// ADPCM packets, worked out by hand for 2-bit codes: the initial sample
// comes first; code 01 adds step 7 plus half of it (3) to 100, then the index
// moves up 2 (step 9); code 11 subtracts 9 + 4.
TEST(SwfAdpcm, DecodesPacketsAndStopsWhereTheyEnd) {
    // 00 (2-bit codes) | 0000000001100100 (100) | 000000 (index 0) | 01 | 11
    const auto data = Hex("00 19 00 70");
    EXPECT_EQ(DecodeSwfAdpcm(data, 1, 3), (std::vector<int16_t>{100, 110, 97}));
    EXPECT_EQ(DecodeSwfAdpcm(data, 1, 2), (std::vector<int16_t>{100, 110}));
    // Without a count, the last byte's padding reads as two codes 00 (up
    // half a step each: 5 at index 4, then 5 at index 3): the sound's
    // sample count is what stops a decoder there.
    EXPECT_EQ(DecodeSwfAdpcm(data, 1, 100), (std::vector<int16_t>{100, 110, 97, 102, 107}));
    EXPECT_TRUE(DecodeSwfAdpcm({}, 1, 100).empty());
    EXPECT_TRUE(DecodeSwfAdpcm(Hex("00 19"), 1, 100).empty());  // a packet header cut short
    EXPECT_TRUE(DecodeSwfAdpcm(data, 3, 100).empty());
}

class ExtractCommand : public test::TempFolder {
protected:
    int Run(const std::vector<std::string>& args, std::string* output = nullptr) {
        std::ostringstream out, err;
        const int code = RunExtract(args, out, err);
        if (output) *output = out.str() + err.str();
        return code;
    }
};

// A movie of a bitmap, a sound and a bitmap whose data does not inflate:
// two assets written, the third listed as failed, exit 2.
TEST_F(ExtractCommand, WritesAssetsAndAManifest) {
    TSWFDefineBitsLossless good;
    good.CharacterID = 1, good.BitmapWidth = 1, good.BitmapHeight = 1;
    good.ZlibBitmapData = Deflated(Hex("00 10 20 30"));
    TSWFDefineSound sound;
    sound.SoundId = 2, sound.SoundFormat = soundMP3, sound.SoundRate = rate22k;
    sound.SetOwnedData(Hex("FF F3 40 C0"));
    MemoryStream body;
    TBitsEngine engine(body, 6);
    good.WriteTag(engine);
    sound.WriteTag(engine);
    // DefineBitsLossless of 2 x 2 pixels whose data inflates to 4 bytes.
    auto badBody = Hex("03 00 05 02 00 02 00");
    const auto shortData = Deflated(Hex("00 01 02 03"));
    badBody.insert(badBody.end(), shortData.begin(), shortData.end());
    WriteRecordHeader(engine, tagDefineBitsLossless, static_cast<uint32_t>(badBody.size()), true);
    body.Write(badBody.data(), badBody.size());
    engine.WriteWord(0);
    test::FixedBodyStream movie;
    movie.SetVersion(6);
    movie.Body.Write(body.Bytes().data(), body.Size());
    MemoryStream file;
    movie.SaveToStream(file);
    const std::string input = Write("movie.swf", file.Bytes());
    const std::string dir = (folder_ / "out").string();

    std::string said;
    EXPECT_EQ(Run({input, "--output", dir}, &said), 2) << said;
    std::ifstream manifestFile(dir + "/manifest.json");
    const Json manifest = Json::parse(manifestFile);
    ASSERT_EQ(manifest["Assets"].size(), 2u);
    EXPECT_EQ(manifest["Assets"][0]["File"], "image-1.png");
    EXPECT_EQ(manifest["Assets"][1]["File"], "sound-2.mp3");
    ASSERT_EQ(manifest["Failed"].size(), 1u);
    EXPECT_EQ(manifest["Failed"][0]["Tag"], "DefineBitsLossless");
    EXPECT_EQ(std::filesystem::file_size(dir + "/sound-2.mp3"), 4u);
    const DecodedPicture picture = DecodePng(ReadWholeFile(dir + "/image-1.png"));
    EXPECT_EQ(ToHex(picture.Rgba), "10 20 30 FF");

    // The folder now holds files: a second run is refused.
    EXPECT_EQ(Run({input, "--output", dir}, &said), 1);
    EXPECT_NE(said.find("not empty"), std::string::npos) << said;
    // Only sounds.
    EXPECT_EQ(Run({input, "--output", dir + "2", "--only", "sound"}, &said), 2);
    EXPECT_FALSE(std::filesystem::exists(dir + "2/image-1.png"));
    EXPECT_TRUE(std::filesystem::exists(dir + "2/sound-2.mp3"));
}

// A frame script comes out as text: one action a line, labels where
// branches land.
TEST_F(ExtractCommand, ScriptsBecomeText) {
    // DoAction: Push true, If +1 (over Play), Play, Stop, End.
    const auto movie = Hex("46 57 53 06 20 00 00 00 00 00 0C 01 00 0D 03 96 02 00 05 01 9D 02 00 01 00 06 07 00 40 00 00 00");
    const std::string input = Write("script.swf", movie);
    const std::string dir = (folder_ / "out").string();
    std::string said;
    ASSERT_EQ(Run({input, "--output", dir, "--only", "script"}, &said), 0) << said;
    const auto text = ReadWholeFile(dir + "/script-main.txt");
    EXPECT_EQ(std::string(text.begin(), text.end()),
              "  Push {\"Values\":[{\"ValueType\":5,\"Value\":true,\"StoredByte\":1}]}\n"
              "  If {\"BranchOffset\":1,\"Label\":\"label 1\"}\n"
              "  Play\n"
              "label 1:\n"
              "  Stop\n");
}

// A placement's clip actions come out as a script; a placement without
// them gives none.
TEST_F(ExtractCommand, ClipActionsBecomeTextAndPlainPlacementsNothing) {
    const Json document = Json::parse(R"({"Signature": "FWS", "Version": 6, "FrameRate": 12,
        "FrameSize": {"Xmin": 0, "Xmax": 2000, "Ymin": 0, "Ymax": 1000}, "Tags": [
        {"TagName": "DefineSprite", "SpriteID": 1, "FrameCount": 1, "ControlTags": [{"TagName": "ShowFrame"}]},
        {"TagName": "PlaceObject2", "PlaceFlagMove": false, "Depth": 1, "CharacterID": 1},
        {"TagName": "PlaceObject2", "PlaceFlagMove": false, "Depth": 2, "CharacterID": 1,
         "ClipActions": {"AllEventFlags": ["ClipEventLoad"], "ClipActionRecords": [
           {"EventFlags": ["ClipEventLoad"], "Source": "trace(\"loaded\");"}]}},
        {"TagName": "ShowFrame"}]})");
    const std::string input = Write("clip.swf", BuildSwf(document));
    const std::string dir = (folder_ / "out").string();
    std::string said;
    ASSERT_EQ(Run({input, "--output", dir, "--only", "script"}, &said), 0) << said;
    std::ifstream manifestFile(dir + "/manifest.json");
    const Json manifest = Json::parse(manifestFile);
    ASSERT_EQ(manifest["Assets"].size(), 1u) << manifest.dump();
    EXPECT_EQ(manifest["Assets"][0]["Tag"], "PlaceObject2");
    const auto text = ReadWholeFile(dir + "/" + manifest["Assets"][0]["File"].get<std::string>());
    EXPECT_NE(std::string(text.begin(), text.end()).find("\"loaded\""), std::string::npos);
}

TEST_F(ExtractCommand, RefusesWhatItCannotUse) {
    const std::string notSwf = Write("text.swf", Hex("41 42 43 44 45 46 47 48 49"));
    std::string said;
    EXPECT_EQ(Run({notSwf, "--output", (folder_ / "a").string()}, &said), 1);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "a"));  // nothing made for a file that is no movie
    EXPECT_EQ(Run({notSwf, "--output", (folder_ / "b").string(), "--only", "pictures"}, &said), 1);
    EXPECT_NE(said.find("--only"), std::string::npos);
    EXPECT_EQ(Run({notSwf}, &said), 1);
    EXPECT_EQ(Run({"--help"}, &said), 0);
    EXPECT_NE(said.find("manifest.json"), std::string::npos);
}

}  // namespace
}  // namespace marblewick
