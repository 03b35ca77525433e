// Tags about how a movie runs and who made it: ScriptLimits, SetTabIndex,
// EnableDebugger and EnableDebugger2, EnableTelemetry, ProductInfo,
// DebugID, SymbolClass and DefineBinaryData; and the other tags of the later
// versions outside fonts: DoABC in both forms, DefineSceneAndFrameLabelData,
// ImportAssets2, StartSound2, DefineScalingGrid and DefineBitsJPEG4.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>
#include <marblewick/swf/tags/abc_tags.h>
#include <marblewick/swf/tags/asset_tags.h>
#include <marblewick/swf/tags/bitmap_tags.h>
#include <marblewick/swf/tags/player_settings_tags.h>
#include <marblewick/swf/tags/scaling_grid.h>
#include <marblewick/swf/tags/scene_tags.h>
#include <marblewick/swf/tags/sound_tags.h>
#include <marblewick/swf/tags/tool_info_tags.h>
#include "test_support.h"

namespace marblewick {
namespace {

using InfoTagCase = test::TagExample;

class InfoTagTest : public ::testing::TestWithParam<InfoTagCase> {};

// Each record is written as worked out from its layout, read back to the
// same record, and the reader consumes the whole body.
TEST_P(InfoTagTest, WritesReadsAndWritesAgain) {
    const auto& c = GetParam();
    auto tag = c.make();
    test::CheckRecordRoundTrip(*tag, c.record, c.version);
}

std::unique_ptr<TSWFObject> Limits() {
    auto tag = std::make_unique<TSWFScriptLimits>();
    tag->MaxRecursionDepth = 1000;
    tag->ScriptTimeoutSeconds = 60;
    return tag;
}

std::unique_ptr<TSWFObject> TabIndex() {
    auto tag = std::make_unique<TSWFSetTabIndex>();
    tag->Depth = 2;
    tag->TabIndex = 5;
    return tag;
}

std::unique_ptr<TSWFObject> Debugger(bool second, const char* hash) {
    std::unique_ptr<TSWFEnableDebugger> tag;
    if (second) {
        tag = std::make_unique<TSWFEnableDebugger2>();
    } else {
        tag = std::make_unique<TSWFEnableDebugger>();
    }
    tag->HasPassword = hash != nullptr;
    if (hash) tag->PasswordHash = hash;
    return tag;
}

std::unique_ptr<TSWFObject> Product() {
    auto tag = std::make_unique<TSWFProductInfo>();
    tag->ProductId = 3;
    tag->Edition = 6;
    tag->MajorVersion = 10;
    tag->MinorVersion = 2;
    tag->BuildNumber = 258;
    tag->CompilationDate = 1000;
    return tag;
}

std::unique_ptr<TSWFObject> Debug() {
    auto tag = std::make_unique<TSWFDebugID>();
    for (uint8_t i = 0; i < 16; ++i) tag->UUID.push_back(i);
    return tag;
}

std::unique_ptr<TSWFObject> Symbols() {
    auto tag = std::make_unique<TSWFSymbolClass>();
    tag->Symbols.push_back({0, "Main"});
    return tag;
}

std::unique_ptr<TSWFObject> Binary() {
    auto tag = std::make_unique<TSWFDefineBinaryData>();
    tag->Tag = 7;
    tag->Data = {0xAA, 0xBB};
    return tag;
}

std::unique_ptr<TSWFObject> Abc(bool flags) {
    std::unique_ptr<TSWFDoABC> tag;
    if (flags) {
        tag = std::make_unique<TSWFDoABC>();
        tag->Flags = TSWFDoABC::kDoAbcLazyInitialize;
        tag->Name = "a";
    } else {
        tag = std::make_unique<TSWFDoABCWithoutFlags>();
    }
    tag->ABCData = {0x10, 0x00, 0x2E, 0x00};  // minor version 16, major 46
    return tag;
}

std::unique_ptr<TSWFObject> Scenes() {
    auto tag = std::make_unique<TSWFDefineSceneAndFrameLabelData>();
    tag->Scenes.push_back({0, "Scene 1"});
    tag->FrameLabels.push_back({200, "go"});
    return tag;
}

std::unique_ptr<TSWFObject> Import2() {
    auto tag = std::make_unique<TSWFImportAssets2>();
    tag->URL = "a.swf";
    tag->Assets.push_back({5, "b"});
    return tag;
}

std::unique_ptr<TSWFObject> Sound2() {
    auto tag = std::make_unique<TSWFStartSound2>();
    tag->SoundClassName = "S";
    return tag;
}

std::unique_ptr<TSWFObject> Grid() {
    auto tag = std::make_unique<TSWFDefineScalingGrid>();
    tag->CharacterId = 3;
    tag->Splitter.FromTRect({20, 20, 100, 60});
    return tag;
}

std::unique_ptr<TSWFObject> Jpeg4() {
    auto tag = std::make_unique<TSWFDefineBitsJPEG4>();
    tag->CharacterID = 1;
    tag->DeblockParam = 0x0100;  // 1.0
    tag->ImageData = {0xFF, 0xD8, 0xFF, 0xD9};
    return tag;
}

INSTANTIATE_TEST_SUITE_P(
    LaterTags, InfoTagTest,
    ::testing::Values(
        // Flags 1, name "a", then the bytecode.
        InfoTagCase{"DoABC", [] { return Abc(true); }, "8A 14 01 00 00 00 61 00 10 00 2E 00", 9},
        InfoTagCase{"DoABCWithoutFlags", [] { return Abc(false); }, "04 12 10 00 2E 00", 9},
        // One scene at frame 0, one label at frame 200 (C8 01: seven bits a
        // byte, the top bit set on all but the last).
        InfoTagCase{"DefineSceneAndFrameLabelData", Scenes,
                    "90 15 01 00 53 63 65 6E 65 20 31 00 01 C8 01 67 6F 00", 9},
        InfoTagCase{"ImportAssets2", Import2, "CE 11 61 2E 73 77 66 00 01 00 01 00 05 00 62 00", 8},
        InfoTagCase{"StartSound2", Sound2, "43 16 53 00 00", 9},
        // Character 3; RECT of 8-bit fields 20, 100, 20, 60.
        InfoTagCase{"DefineScalingGrid", Grid, "87 13 03 00 40 A3 20 A1 E0", 8},
        // Alpha offset 4, deblocking 1.0 (8.8), the JPEG, no alpha.
        InfoTagCase{"DefineBitsJPEG4", Jpeg4, "8C 16 01 00 04 00 00 00 00 01 FF D8 FF D9", 10}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Examples, InfoTagTest,
    ::testing::Values(
        InfoTagCase{"ScriptLimits", Limits, "44 10 E8 03 3C 00", 7},
        InfoTagCase{"SetTabIndex", TabIndex, "84 10 02 00 05 00", 7},
        InfoTagCase{"EnableDebugger", [] { return Debugger(false, "$1$x"); }, "85 0E 24 31 24 78 00", 5},
        InfoTagCase{"EnableDebuggerWithoutPassword", [] { return Debugger(false, nullptr); }, "80 0E", 5},
        InfoTagCase{"EnableDebugger2", [] { return Debugger(true, "ab"); }, "05 10 00 00 61 62 00", 6},
        InfoTagCase{"EnableTelemetry", [] { return std::make_unique<TSWFEnableTelemetry>(); }, "42 17 00 00", 1},
        // Product 3, edition 6, version 10.2, build 258 and date 1000, each
        // 64-bit value low word first.
        InfoTagCase{"ProductInfo", Product,
                    "5A 0A 03 00 00 00 06 00 00 00 0A 02 02 01 00 00 00 00 00 00 E8 03 00 00 00 00 00 00", 1},
        InfoTagCase{"DebugID", Debug, "D0 0F 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F", 1},
        InfoTagCase{"SymbolClass", Symbols, "09 13 01 00 00 00 4D 61 69 6E 00", 9},
        InfoTagCase{"DefineBinaryData", Binary, "C8 15 07 00 00 00 00 00 AA BB", 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InfoTags, ShortBodiesAreShortReads) {
    TSWFProductInfo product;
    const auto cut = test::Hex("03 00 00 00 06 00");
    EXPECT_THROW(ReadTagBody(product, cut), FormatError);
    TSWFSymbolClass symbols;
    const auto many = test::Hex("FF FF 00 00 41 00");
    EXPECT_THROW(ReadTagBody(symbols, many), FormatError);
    TSWFDefineBinaryData binary;
    const auto noReserved = test::Hex("07 00 00");
    EXPECT_THROW(ReadTagBody(binary, noReserved), FormatError);
    // Five scenes promised, none there; a count whose bytes run out.
    TSWFDefineSceneAndFrameLabelData scenes;
    EXPECT_THROW(ReadTagBody(scenes, test::Hex("05")), FormatError);
    EXPECT_THROW(ReadTagBody(scenes, test::Hex("80 80")), FormatError);
    TSWFDoABC abc;
    EXPECT_THROW(ReadTagBody(abc, test::Hex("01 00 00 00 61")), FormatError);  // name without its end
    TSWFImportAssets2 import;
    EXPECT_THROW(ReadTagBody(import, test::Hex("61 00 01")), FormatError);
    TSWFDefineBitsJPEG4 jpeg;
    EXPECT_THROW(ReadTagBody(jpeg, test::Hex("01 00 04 00 00 00 00 01 FF D8")), FormatError);  // offset past the end
}

// A variable-length integer takes seven bits a byte: every length from one
// byte to five, and the largest value.
TEST(InfoTags, EncodedIntegersTakeSevenBitsAByte) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "00"}, {127, "7F"}, {128, "80 01"}, {16383, "FF 7F"}, {16384, "80 80 01"},
        {0x0FFFFFFF, "FF FF FF 7F"}, {0xFFFFFFFF, "FF FF FF FF 0F"}};
    for (const auto& [value, hex] : cases) {
        EXPECT_EQ(test::ToHex(test::Written([v = value](TBitsEngine& e) { WriteEncodedU32(e, v); })),
                  test::ToHex(test::Hex(hex)))
            << value;
        MemoryStream stream(test::Hex(hex));
        TBitsEngine engine(stream);
        EXPECT_EQ(ReadEncodedU32(engine), value) << hex;
    }
}

}  // namespace
}  // namespace marblewick
