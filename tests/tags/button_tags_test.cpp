// Buttons (DefineButton, DefineButton2, DefineButtonCxform,
// DefineButtonSound) and the filter lists and blend modes their records
// share with placements.
#include <marblewick/swf/tags/button_tags.h>

#include <gtest/gtest.h>

#include <functional>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/actions/simple_actions.h>
#include <marblewick/swf/tags/tag_factory.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;
using test::Written;

TSWFButtonRecord Record(uint8_t states, uint16_t character, uint16_t depth) {
    TSWFButtonRecord record;
    record.States = states;
    record.CharacterID = character;
    record.PlaceDepth = depth;
    return record;
}

std::unique_ptr<TSWFObject> ButtonOnRelease() {
    auto tag = std::make_unique<TSWFDefineButton2>();
    tag->ButtonId = 4;
    // 0x0F sets all four state bits, so one record serves up, over, down and hit test.
    tag->Characters.push_back(Record(0x0F, 1, 1));
    auto condition = std::make_unique<TSWFButtonCondAction>();
    condition->Conditions = condOverDownToOverUp;
    condition->Actions.push_back(std::make_unique<TSWFActionPlay>());
    tag->Conditions.push_back(std::move(condition));
    return tag;
}

// Adding a second condition means the first is no longer the last, so its size field changes from
// 0 to 6: two bytes of size, two of flags, Play and the end byte. The key is stored as 13 << 9 =
// 0x1A00, low byte first, hence 00 1A.
std::unique_ptr<TSWFObject> ButtonWithKey() {
    auto tag = ButtonOnRelease();
    auto condition = std::make_unique<TSWFButtonCondAction>();
    condition->KeyPress = 13;  // <Enter>
    condition->Actions.push_back(std::make_unique<TSWFActionStop>());
    // The builders return the base type, so the button has to be cast back; the reference form
    // throws if the type is ever changed.
    dynamic_cast<TSWFDefineButton2&>(*tag).Conditions.push_back(std::move(condition));
    return tag;
}

std::unique_ptr<TSWFObject> ButtonWithBlurAndMultiply() {
    auto tag = std::make_unique<TSWFDefineButton2>();
    tag->ButtonId = 6;
    TSWFButtonRecord record = Record(buttonStateUp, 1, 1);
    // The filter list and the blend mode each have a flag of their own, 0x10 and 0x20, which join
    // the up state 0x01 in the record's first byte.
    record.HasFilterList = true;
    TSWFFilter blur;
    blur.FilterID = filterBlur;
    // Blur sizes are 16.16 fixed point, so 5 << 16 is 5.0 and is written 00 00 05 00. The single
    // pass sits in the top five bits of its byte: 1 << 3 = 08.
    blur.BlurX = blur.BlurY = 5 << 16;
    blur.Passes = 1;
    record.Filters.push_back(blur);
    record.HasBlendMode = true;
    record.BlendMode = blendMultiply;
    tag->Characters.push_back(record);
    return tag;
}

// The older tag has one action list and no conditions, and its records carry no colour transform.
// The body is therefore 2 bytes of id, 6 of record, the end byte and 2 of actions, 11 in all,
// which is the low six bits of the header 0x01CB.
std::unique_ptr<TSWFObject> FirstForm() {
    auto tag = std::make_unique<TSWFDefineButton>();
    tag->ButtonId = 5;
    tag->Characters.push_back(Record(buttonStateUp, 1, 2));
    tag->Actions.push_back(std::make_unique<TSWFActionPlay>());
    return tag;
}

std::unique_ptr<TSWFObject> Cxform() {
    auto tag = std::make_unique<TSWFDefineButtonCxform>();
    tag->ButtonId = 3;
    // Multiply terms are 8.8 fixed point: 256 is 1.0 and 128 is 0.5. Writing 256 as a signed
    // number takes ten bits, and that width then holds for the other terms too, including blue,
    // which is left at 0.
    tag->ButtonColorTransform.HasMult = true;
    tag->ButtonColorTransform.RedMult = 256;
    tag->ButtonColorTransform.GreenMult = 128;
    return tag;
}

std::unique_ptr<TSWFObject> Sound() {
    auto tag = std::make_unique<TSWFDefineButtonSound>();
    tag->ButtonId = 3;
    // Index 1 is the second of four transitions. A zero id is written as two bytes alone, while a
    // nonzero id is followed by its SOUNDINFO, so the body is 2 + 2 + 3 + 2 + 2 = 11 bytes.
    tag->SoundChar[1] = 5;
    return tag;
}

// The case holds a function and not a tag, because test parameters must be copyable and a
// unique_ptr is not; each run thus builds its own tag. The expected hex includes the tag header.
struct ButtonCase {
    const char* name;
    std::function<std::unique_ptr<TSWFObject>()> make;
    const char* record;
    uint8_t version;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes of the struct.
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class ButtonTagTest : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonTagTest, WritesReadsAndWritesAgain) {
    const auto& c = GetParam();
    auto tag = c.make();
    test::CheckRecordRoundTrip(*tag, c.record, c.version);
}

// The header packs the tag code above a six-bit length. For the first case, 34 << 6 | 19 = 0x0893,
// written 93 08. A case's name becomes part of the test's name, so it must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Examples, ButtonTagTest,
    ::testing::Values(
        // ButtonId, TrackAsMenu, ActionOffset 10 (itself, one 7-byte record
        // and the end byte), the record, the end byte, then the last
        // condition: size 0, OverDownToOverUp, Play, end.
        ButtonCase{"Button2OnRelease", ButtonOnRelease,
                   "93 08 04 00 00 0A 00 0F 01 00 01 00 00 00 00 00 00 08 00 06 00", 3},
        // The first condition's size reaches the second; <Enter> is key 13
        // in the top 7 bits of the flags word.
        ButtonCase{"Button2WithKeyPress", ButtonWithKey,
                   "99 08 04 00 00 0A 00 0F 01 00 01 00 00 00 00 06 00 08 00 06 00 00 00 00 1A 07 00", 3},
        // Flags 0x31 (blend mode, filter list, up); one blur of 5.0 by 5.0,
        // one pass; blend mode 3 (multiply).
        ButtonCase{"Button2WithFilterAndBlendMode", ButtonWithBlurAndMultiply,
                   "99 08 06 00 00 00 00 31 01 00 01 00 00 00 01 01 00 00 05 00 00 00 05 00 08 03 00", 8},
        ButtonCase{"FirstForm", FirstForm, "CB 01 05 00 01 01 00 02 00 00 00 06 00", 3},
        // Multiply terms 256, 128, 0 in 10 bits: 0 1 1010 0100000000 0010000000 0000000000.
        ButtonCase{"Cxform", Cxform, "C7 05 03 00 69 00 20 00 00", 2},
        // No sound leaving; sound 5 entering, with an empty SOUNDINFO; none for the rest.
        ButtonCase{"Sound", Sound, "4B 04 03 00 00 00 05 00 00 00 00 00 00", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ButtonTags, ReadingParsesTheHandlers) {
    const auto bytes = Written([](TBitsEngine& e) { ButtonWithKey()->WriteTag(e); });
    auto tag = CreateTagForReading(tagDefineButton2);
    // The body of 25 bytes fits the short header form, so skipping two bytes leaves just the body.
    // The span points into the named vector, which has to outlive the read.
    ReadTagBody(*tag, std::span<const uint8_t>(bytes).subspan(2));
    const auto& button = dynamic_cast<TSWFDefineButton2&>(*tag);
    ASSERT_EQ(button.Conditions.size(), 2u);
    EXPECT_EQ(button.Conditions[0]->Conditions, condOverDownToOverUp);
    ASSERT_EQ(button.Conditions[0]->Actions.size(), 1u);
    EXPECT_TRUE(dynamic_cast<TSWFActionPlay*>(button.Conditions[0]->Actions[0].get()));
    EXPECT_EQ(button.Conditions[1]->KeyPress, 13);
    // The key shares a 16-bit word with the event bits, so reading must split them: a key press
    // alone leaves no event set.
    EXPECT_EQ(button.Conditions[1]->Conditions, 0);
}

TEST(ButtonTags, WriterRefusesWhatPlayersCannotRead) {
    auto noState = std::make_unique<TSWFDefineButton2>();
    noState->ButtonId = 2;
    noState->Characters.push_back(Record(0, 7, 1));
    try {
        Written([&](TBitsEngine& e) { noState->WriteTag(e); });
        FAIL() << "a record in no state was written";
    } catch (const ValueError& error) {
        // The message has to name the character, so that the faulty record can be found in a large
        // button.
        EXPECT_NE(std::string(error.what()).find("character 7"), std::string::npos) << error.what();
    }

    auto neverRuns = std::make_unique<TSWFDefineButton2>();
    neverRuns->Characters.push_back(Record(buttonStateUp, 1, 1));
    // Neither an event nor a key is set, so nothing could ever trigger this handler.
    neverRuns->Conditions.push_back(std::make_unique<TSWFButtonCondAction>());
    EXPECT_THROW(Written([&](TBitsEngine& e) { neverRuns->WriteTag(e); }), ValueError);

    auto badBlend = ButtonWithBlurAndMultiply();
    // Blend modes end at 14.
    dynamic_cast<TSWFDefineButton2&>(*badBlend).Characters[0].BlendMode = 15;
    EXPECT_THROW(Written([&](TBitsEngine& e) { badBlend->WriteTag(e); }), ValueError);

    // The record is valid in a DefineButton2; only the older tag has no room for its filters and
    // blend mode.
    auto firstWithFilter = std::make_unique<TSWFDefineButton>();
    firstWithFilter->Characters.push_back(dynamic_cast<TSWFDefineButton2&>(*ButtonWithBlurAndMultiply()).Characters[0]);
    EXPECT_THROW(Written([&](TBitsEngine& e) { firstWithFilter->WriteTag(e); }), ValueError);
}

// The first four bodies vary the one of Button2OnRelease. ActionOffset counts from its own field
// at byte 3, so 0x0A leads to byte 13, where the conditions start, while 3 lands at byte 6 inside
// the record and 0x40 beyond the end. A condition size of 0x30 exceeds the 6 bytes left, and a
// size of 2 covers the size field but not the flags after it.
TEST(ButtonTags, MalformedBodies) {
    struct Bad {
        const char* name;
        const char* body;
    };
    const Bad cases[] = {
        {"ActionOffsetIntoTheRecords", "04 00 00 03 00 0F 01 00 01 00 00 00 00 00 00 08 00 06 00"},
        {"ActionOffsetPastTheBody", "04 00 00 40 00 0F 01 00 01 00 00 00 00"},
        {"ConditionSizePastTheBody", "04 00 00 0A 00 0F 01 00 01 00 00 00 00 30 00 08 00 06 00"},
        {"ConditionSizeBelowItsFields", "04 00 00 0A 00 0F 01 00 01 00 00 00 00 02 00 08 00 06 00"},
        {"RecordsWithoutTheirEnd", "04 00 00 00 00 0F 01 00 01 00 00 00"},
        {"UnknownFilter", "06 00 00 00 00 31 01 00 01 00 00 00 01 09 00"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        auto tag = CreateTagForReading(tagDefineButton2);
        const auto body = Hex(c.body);
        EXPECT_THROW(ReadTagBody(*tag, body), FormatError);
    }
}

// --- filters -------------------------------------------------------------------------

TSWFFilter Shadow() {
    TSWFFilter f;
    f.FilterID = filterDropShadow;
    f.Colors = {MakeRGBA(0, 0, 0, 128)};
    f.BlurX = f.BlurY = 4 << 16;
    f.Angle = 51472;  // 45 degrees in radians, 16.16
    f.Distance = 4 << 16;
    // Strength is 8.8 fixed point, so 0x100 is 1.0. Passes keeps its default, and the expected
    // last byte 21 is CompositeSource, 0x20, plus that one pass.
    f.Strength = 0x100;
    f.CompositeSource = true;
    return f;
}

TSWFFilter Glow() {
    TSWFFilter f;
    f.FilterID = filterGlow;
    f.Colors = {MakeRGBA(255, 0, 0, 255)};
    f.BlurX = f.BlurY = 6 << 16;
    f.Strength = 0x200;
    // The same field stands for the inner glow bit, 0x80, which with two passes gives 82.
    f.InnerShadow = true;
    f.Passes = 2;
    return f;
}

TSWFFilter Bevel() {
    TSWFFilter f;
    f.FilterID = filterBevel;
    // The order matters: highlight and shadow are told apart only by their place in the list.
    f.Colors = {MakeRGBA(255, 255, 255, 255), MakeRGBA(0, 0, 0, 255)};
    f.BlurX = f.BlurY = 1 << 16;
    f.Angle = 0;
    f.Distance = 2 << 16;
    f.Strength = 0x100;
    f.OnTop = true;
    f.Passes = 3;
    return f;
}

// Takes its blur, distance and strength from the bevel and replaces the colours. Each colour needs
// a ratio at the same index; the count is written once, then all colours, then all ratios.
TSWFFilter GradientGlow() {
    TSWFFilter f = Bevel();
    f.FilterID = filterGradientGlow;
    f.Colors = {MakeRGBA(0, 0, 255, 0), MakeRGBA(0, 0, 255, 255)};
    f.Ratios = {0, 255};
    return f;
}

TSWFFilter Convolution() {
    TSWFFilter f;
    f.FilterID = filterConvolution;
    f.MatrixX = f.MatrixY = 1;
    f.Divisor = 1;
    // The matrix must hold MatrixX times MatrixY values, here one.
    f.Matrix = {2.0f};
    f.Clamp = f.PreserveAlpha = true;
    return f;
}

TSWFFilter ColorMatrix() {
    TSWFFilter f;
    f.FilterID = filterColorMatrix;
    // A colour matrix is always four rows of five values, so no count is written.
    f.Matrix.assign(20, 0.0f);
    f.Matrix[0] = 1.0f;
    return f;
}

struct FilterCase {
    const char* name;
    TSWFFilter (*make)();
    const char* bytes;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class FilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, WritesReadsAndWritesAgain) {
    const auto& c = GetParam();
    const std::vector<TSWFFilter> filters = {c.make()};
    const auto bytes = Written([&](TBitsEngine& e) { WriteFilterList(e, filters, "test"); });
    EXPECT_EQ(ToHex(bytes), ToHex(Hex(c.bytes)));
    MemoryStream stream(bytes);
    TBitsEngine engine(stream);
    const auto read = ReadFilterList(engine);
    EXPECT_EQ(stream.Remaining(), 0u);
    // Compares bytes and not fields: whatever reading loses or changes shows up as a difference in
    // the second writing.
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { WriteFilterList(e, read, "test"); })), ToHex(bytes));
}

// Count 1, filter id 6 and 1.0 as a little-endian float, then 19 zero floats: 82 bytes in all.
std::string ColorMatrixBytes() {
    std::string text = "01 06 00 00 80 3F";
    for (int i = 1; i < 20; ++i) text += " 00 00 00 00";
    return text;
}

// FilterCase keeps only a pointer to its text, so this string has to live as long as the tests;
// c_str() of a temporary would dangle.
const std::string kColorMatrixBytes = ColorMatrixBytes();

INSTANTIATE_TEST_SUITE_P(
    Examples, FilterTest,
    ::testing::Values(
        // Colour, blurs 4.0, angle, distance 4.0, strength 1.0, CompositeSource and one pass.
        FilterCase{"DropShadow", Shadow,
                   "01 00 00 00 00 80 00 00 04 00 00 00 04 00 10 C9 00 00 00 00 04 00 00 01 21"},
        // No angle or distance; InnerGlow and two passes.
        FilterCase{"Glow", Glow, "01 02 FF 00 00 FF 00 00 06 00 00 00 06 00 00 02 82"},
        // Highlight first, then shadow; OnTop and three passes in four bits.
        FilterCase{"Bevel", Bevel,
                   "01 03 FF FF FF FF 00 00 00 FF 00 00 01 00 00 00 01 00 00 00 00 00 00 00 02 00 00 01 13"},
        FilterCase{"GradientGlow", GradientGlow,
                   "01 04 02 00 00 FF 00 00 00 FF FF 00 FF 00 00 01 00 00 00 01 00 00 00 00 00 00 00 02 00 00 01 13"},
        // 1 x 1, divisor 1.0, bias 0, the value 2.0, no default colour, Clamp and PreserveAlpha.
        FilterCase{"Convolution", Convolution, "01 05 01 01 00 00 80 3F 00 00 00 00 00 00 00 40 00 00 00 00 03"},
        FilterCase{"ColorMatrix", ColorMatrix, kColorMatrixBytes.c_str()}),
    [](const auto& info) { return std::string(info.param.name); });

// Each filter breaks one rule: two colours with one ratio, 16 passes where the bevel's four bits
// end at 15, a 2 x 1 matrix with a single value, and an id past the last kind, 7.
TEST(Filters, WriterRefusesFiltersThatDoNotFitTheirFields) {
    TSWFFilter ratios = GradientGlow();
    ratios.Ratios.pop_back();
    TSWFFilter passes = Bevel();
    passes.Passes = 16;
    TSWFFilter matrix = Convolution();
    matrix.MatrixX = 2;
    TSWFFilter kind = Shadow();
    kind.FilterID = 8;
    for (const TSWFFilter& filter : {ratios, passes, matrix, kind}) {
        // Problem() and the writer must agree: a filter with a problem text is also one that the
        // writer refuses.
        EXPECT_FALSE(filter.Problem().empty());
        EXPECT_THROW(Written([&](TBitsEngine& e) { WriteFilterList(e, {filter}, "test"); }), ValueError);
    }
    EXPECT_TRUE(Shadow().Problem().empty());
}

// A convolution of 255 x 255 claims a quarter of a megabyte of values: the
// reader runs into the end of its bytes, not into memory.
TEST(Filters, ClaimedSizesEndInAShortRead) {
    // The bytes stop after the divisor and bias, so not one of the 65025 claimed values is there.
    const auto bytes = Hex("01 05 FF FF 00 00 80 3F 00 00 00 00");
    MemoryStream stream(bytes);
    TBitsEngine engine(stream);
    EXPECT_THROW(ReadFilterList(engine), FormatError);
}

}  // namespace
}  // namespace marblewick
