// Tags about how a movie runs and who made it: ScriptLimits, SetTabIndex,
// EnableDebugger and EnableDebugger2, EnableTelemetry, ProductInfo,
// DebugID, SymbolClass and DefineBinaryData.
#include <gtest/gtest.h>

#include <functional>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/tags/asset_tags.h>
#include <marblewick/swf/tags/player_settings_tags.h>
#include <marblewick/swf/tags/tool_info_tags.h>
#include "test_support.h"

namespace marblewick {
namespace {

struct InfoTagCase {
    const char* name;
    std::function<std::unique_ptr<TSWFObject>()> make;
    const char* record;
    uint8_t version;
};

void PrintTo(const InfoTagCase& c, std::ostream* os) { *os << c.name; }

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
}

}  // namespace
}  // namespace marblewick
