// Push values, branches and markers, blocks, registers and navigation.
#include <gtest/gtest.h>

#include <functional>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/actions/block_actions.h>
#include <marblewick/swf/actions/branch_actions.h>
#include <marblewick/swf/actions/byte_code_action.h>
#include <marblewick/swf/actions/navigation_actions.h>
#include <marblewick/swf/actions/offset_marker.h>
#include <marblewick/swf/actions/push_action.h>
#include <marblewick/swf/actions/simple_actions.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;
using test::Written;

// Writes through WriteActionList, which also turns markers into offsets and sizes. The result has
// no closing 00, so expected bytes leave it out.
std::string ListBytes(TSWFActionList& list) {
    return ToHex(Written([&](TBitsEngine& e) { WriteActionList(e, list); }));
}

// The budget is the whole input, so a list may end either at a 00 or where the bytes run out.
TSWFActionList Read(const std::string& hex) {
    const auto bytes = Hex(hex);
    ReadView view(bytes);
    TBitsEngine engine(view);
    TSWFActionList list;
    ReadActionList(engine, list, static_cast<uint32_t>(bytes.size()));
    return list;
}

// The reference is taken before the pointer moves into the list and stays valid while the list
// holds the action: growing or rotating the list moves pointers, not actions. Tests rely on this
// when they set fields after adding more actions.
template <typename Action, typename... Args>
Action& Add(TSWFActionList& list, Args&&... args) {
    auto action = std::make_unique<Action>(std::forward<Args>(args)...);
    Action& added = *action;
    list.push_back(std::move(action));
    return added;
}

// --- One record per case: written bytes, version, and a read-back that
// writes the same bytes again. ---------------------------------------------

struct RecordCase {
    // Becomes part of the test's name, so it must be unique within its suite and made of letters,
    // digits or underscores.
    const char* name;
    // Fills an empty list. The action under test goes first, since the version is checked on the
    // front of the list.
    std::function<void(TSWFActionList&)> build;
    // Spacing is free and used to group fields; the test normalises it before comparing.
    const char* bytes;
    // The version the first action requires; 0 leaves the check out.
    uint8_t version;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class ActionRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ActionRecordTest, WritesReadsAndWritesAgain) {
    const auto& c = GetParam();
    TSWFActionList list;
    c.build(list);
    EXPECT_EQ(ListBytes(list), ToHex(Hex(c.bytes)));
    if (c.version) {
        EXPECT_EQ(list.front()->RequiredVersion(), c.version);
    }
    // The cases carry no closing 00, so reading stops because the budget equals the number of
    // bytes.
    TSWFActionList read = Read(c.bytes);
    EXPECT_EQ(ListBytes(read), ToHex(Hex(c.bytes)));
}

TSWFActionPush& PushOf(TSWFActionList& list) { return Add<TSWFActionPush>(list); }

// A pushed value is a type byte and its payload, and the record length counts both: the text abc
// takes 1 + 3 + 1 = 5 bytes. Texts and floats alone need version 4, the other types version 5. The
// two marker texts turn into typed null and undefined without payload, but just in their exact
// case: flashvar_null stays a text of 1 + 13 + 1 = 15 bytes, 0F.
INSTANTIATE_TEST_SUITE_P(
    Push, ActionRecordTest,
    ::testing::Values(
        RecordCase{"Empty", [](auto& l) { PushOf(l); }, "96 00 00", 4},
        RecordCase{"Text", [](auto& l) { PushOf(l).AddValue("abc"); }, "96 05 00  00 61 62 63 00", 4},
        RecordCase{"Float", [](auto& l) { PushOf(l).AddValue(1.5f); }, "96 05 00  01 00 00 C0 3F", 4},
        // Doubles: both 32-bit words little-endian, the high word first.
        RecordCase{"DoubleOneTenth", [](auto& l) { PushOf(l).AddValue(0.1); }, "96 09 00  06 99 99 B9 3F 9A 99 99 99", 5},
        RecordCase{"DoubleOne", [](auto& l) { PushOf(l).AddValue(1.0); }, "96 09 00  06 00 00 F0 3F 00 00 00 00", 5},
        RecordCase{"Integer", [](auto& l) { PushOf(l).AddValue(int64_t{1}); }, "96 05 00  07 01 00 00 00", 5},
        RecordCase{"NegativeInteger", [](auto& l) { PushOf(l).AddValue(int64_t{-2}); }, "96 05 00  07 FE FF FF FF", 5},
        RecordCase{"True", [](auto& l) { PushOf(l).AddValue(true); }, "96 02 00  05 FF", 5},
        RecordCase{"False", [](auto& l) { PushOf(l).AddValue(false); }, "96 02 00  05 00", 5},
        RecordCase{"NullMarkerText", [](auto& l) { PushOf(l).AddValue("FlashVar_null"); }, "96 01 00  02", 5},
        RecordCase{"UndefinedMarkerText", [](auto& l) { PushOf(l).AddValue("FlashVar_undefined"); }, "96 01 00  03", 5},
        RecordCase{"NativeNull", [](auto& l) { PushOf(l).AddValue(TPushNull{}); }, "96 01 00  02", 5},
        RecordCase{"NoValue", [](auto& l) { PushOf(l).AddValue(TPushValue{}); }, "96 01 00  03", 5},
        RecordCase{"LowerCaseMarkerIsAText", [](auto& l) { PushOf(l).AddValue("flashvar_null"); },
                   "96 0F 00  00 66 6C 61 73 68 76 61 72 5F 6E 75 6C 6C 00", 4},
        RecordCase{"Register", [](auto& l) { PushOf(l).AddValue(int64_t{3}, pushRegister); }, "96 02 00  04 03", 5},
        RecordCase{"Constants", [](auto& l) {
                       // The explicit type picks the width of the index: 7 takes one byte, while
                       // 300 is 0x012C and takes two, low byte first. That makes 2 + 3 = 5 bytes.
                       auto& push = PushOf(l);
                       push.AddValue(int64_t{7}, pushConstant8);
                       push.AddValue(int64_t{300}, pushConstant16);
                   },
                   "96 05 00  08 07  09 2C 01", 5},
        RecordCase{"Several", [](auto& l) {
                       // Two values share one record: 3 bytes for the text and 5 for the integer
                       // give length 8. The integer raises the required version from 4 to 5.
                       auto& push = PushOf(l);
                       push.AddValue("x");
                       push.AddValue(int64_t{2});
                   },
                   "96 08 00  00 78 00  07 02 00 00 00", 5}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Blocks, ActionRecordTest,
    ::testing::Values(
        RecordCase{"ConstantPool", [](auto& l) { Add<TSWFActionConstantPool>(l).Constants = {"a", "bc"}; },
                   "88 07 00  02 00  61 00  62 63 00", 5},
        RecordCase{"EmptyConstantPool", [](auto& l) { Add<TSWFActionConstantPool>(l); }, "88 02 00  00 00", 5},
        RecordCase{"DefineFunction", [](auto& l) {
                       // SetCodeSize states the size directly, so no marker is needed. Name,
                       // parameter count and code size take 2 bytes each, which gives length 6.
                       auto& f = Add<TSWFActionDefineFunction>(l);
                       f.FunctionName = "f";
                       f.SetCodeSize(0);
                   },
                   "9B 06 00  66 00  00 00  00 00", 5},
        RecordCase{"DefineFunctionWithParams", [](auto& l) {
                       // The length 0A covers the header alone: 2 for the name, 2 for the count, 4
                       // for the parameters and 2 for the code size. The Return behind it is
                       // counted by the code size of 1 instead.
                       auto& f = Add<TSWFActionDefineFunction>(l);
                       f.FunctionName = "g";
                       f.Params = {"a", "b"};
                       f.SetCodeSize(1);
                       Add<TSWFActionReturn>(l);
                   },
                   "9B 0A 00  67 00  02 00  61 00  62 00  01 00  3E", 5},
        RecordCase{"DefineFunction2", [](auto& l) {
                       // The two preload flags fall into different bytes, hence 01 01.
                       // RegisterCount 3 allows registers 0 to 2, so p uses the highest one. Name,
                       // count, registers, flags, parameters and code size add up to 2 + 2 + 1 + 2
                       // + 6 + 2 = 15, or 0F.
                       auto& f = Add<TSWFActionDefineFunction2>(l);
                       f.FunctionName = "h";
                       f.RegisterCount = 3;
                       f.PreloadThis = true;
                       f.PreloadGlobal = true;
                       f.AddParameter("p", 2);
                       f.AddParameter("q", 0);
                       f.SetCodeSize(0);
                   },
                   "8E 0F 00  68 00  02 00  03  01 01  02 70 00  00 71 00  00 00", 7},
        RecordCase{"With", [](auto& l) { Add<TSWFActionWith>(l).SetSize(0); }, "94 02 00  00 00", 5},
        RecordCase{"TryCatchInRegister", [](auto& l) {
                       // The flag byte 05 combines a catch block (1) with a catch register (4),
                       // and the register number takes the place of a name. The try size of 3
                       // covers the whole Call record 9E 00 00, and the catch size of 2 covers
                       // Play and Stop.
                       auto& t = Add<TSWFActionTry>(l);
                       t.CatchBlock = true;
                       t.CatchInRegister = true;
                       t.CatchRegister = 1;
                       t.SetTrySize(3);
                       t.SetCatchSize(2);
                       t.SetFinallySize(0);
                       Add<TSWFActionCall>(l);
                       Add<TSWFActionPlay>(l);
                       Add<TSWFActionStop>(l);
                   },
                   "8F 08 00  05 03 00 02 00 00 00 01  9E 00 00  06 07", 7},
        RecordCase{"StoreRegister", [](auto& l) { Add<TSWFActionStoreRegister>(l, 2); }, "87 01 00  02", 5}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Navigation, ActionRecordTest,
    ::testing::Values(
        RecordCase{"GotoFrame", [](auto& l) { Add<TSWFActionGotoFrame>(l, 9); }, "81 02 00  09 00", 3},
        RecordCase{"GotoFrame2Play", [](auto& l) { Add<TSWFActionGotoFrame2>(l).Play = true; }, "9F 01 00  01", 4},
        RecordCase{"GotoFrame2SceneBias", [](auto& l) {
                       // Setting the bias also sets its flag: 01 for Play and 02 for the bias make
                       // 03, and the bias follows as a word, so the body grows from 1 byte to 3.
                       auto& go = Add<TSWFActionGotoFrame2>(l);
                       go.Play = true;
                       go.SetSceneBias(5);
                   },
                   "9F 03 00  03 05 00", 4},
        RecordCase{"GetURL2Post", [](auto& l) {
                       // The method sits in the top two bits, 2 << 6 = 0x80, and the two load
                       // flags add 0x03.
                       auto& get = Add<TSWFActionGetURL2>(l);
                       get.SendVarsMethod = 2;
                       get.LoadTarget = true;
                       get.LoadVariables = true;
                   },
                   "9A 01 00  83", 4},
        RecordCase{"GoToLabel", [](auto& l) { Add<TSWFActionGoToLabel>(l, "end"); }, "8C 04 00  65 6E 64 00", 3},
        RecordCase{"SetTarget", [](auto& l) { Add<TSWFActionSetTarget>(l, "/a"); }, "8B 03 00  2F 61 00", 3},
        RecordCase{"WaitForFrame", [](auto& l) {
                       // Frame is a word and SkipCount a single byte, which gives length 3. The
                       // Play added after it is the one action that the count skips and is not
                       // part of the length.
                       auto& wait = Add<TSWFActionWaitForFrame>(l);
                       wait.Frame = 4;
                       wait.SkipCount = 1;
                       Add<TSWFActionPlay>(l);
                   },
                   "8A 03 00  04 00 01  06", 3},
        RecordCase{"WaitForFrame2", [](auto& l) { Add<TSWFActionWaitForFrame2>(l).SkipCount = 2; }, "8D 01 00  02", 4}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Push values ----------------------------------------------------------------------

TEST(PushValues, ReadBackKeepsValuesAndTypes) {
    // The length 0x13 is 19: 9 for the double, 1 each for null and undefined, 2 each for the
    // register and the boolean, 1 for type 0B and 3 for the text. Null and undefined read back as
    // plain texts, so ValueType is what tells them from real strings.
    TSWFActionList list = Read("96 13 00  06 99 99 B9 3F 9A 99 99 99  02  03  04 05  05 FF  0B  00 61 00");
    ASSERT_EQ(list.size(), 1u);
    const auto& push = dynamic_cast<const TSWFActionPush&>(*list[0]);
    ASSERT_EQ(push.ValueCount(), 7);
    EXPECT_EQ(std::get<double>(push.GetValue(0)), 0.1);
    EXPECT_EQ(push.ValueInfo(1).ValueType, pushNull);
    EXPECT_EQ(std::get<std::string>(push.GetValue(1)), "null");
    EXPECT_EQ(std::get<std::string>(push.GetValue(2)), "undefined");
    EXPECT_EQ(push.ValueInfo(3).ValueType, pushRegister);
    EXPECT_EQ(std::get<int64_t>(push.GetValue(3)), 5);
    EXPECT_EQ(push.ValueInfo(5).ValueType, 0x0B);  // no payload, written as its type byte alone
    EXPECT_EQ(std::get<std::string>(push.GetValue(6)), "a");
}

// Guards against a copy that adds the values again without their types: the null, held as the text
// "null", would turn into a string and the register into an integer.
TEST(PushValues, AssignKeepsEveryType) {
    TSWFActionPush source;
    source.AddValue("FlashVar_null");
    source.AddValue(int64_t{4}, pushRegister);
    source.AddValue("x");
    TSWFActionPush copy;
    copy.Assign(source);
    ASSERT_EQ(copy.ValueCount(), 3);
    EXPECT_EQ(copy.ValueInfo(0).ValueType, pushNull);  // holds the text "null", still a null
    EXPECT_EQ(copy.ValueInfo(1).ValueType, pushRegister);
    EXPECT_EQ(copy.ValueInfo(2).ValueType, pushString);
}

// --- Branches and markers ---------------------------------------------------------------

TEST(Markers, BackwardAndForwardTargets) {
    TSWFActionList back;
    auto& jump = Add<TSWFActionJump>(back);
    // The jump is added first to get its reference, then rotated behind the Play. Offsets count
    // from the end of the jump, so going back over its own 5 bytes and the 1 of Play gives -6, or
    // FA FF.
    Add<TSWFActionPlay>(back);
    // [marker, Play, Jump]: the marker goes in front, before the Play.
    std::rotate(back.begin(), back.begin() + 1, back.end());
    InsertMarker(back, 0, jump.Marker, true);
    EXPECT_EQ(ListBytes(back), "06 99 02 00 FA FF");

    TSWFActionList forward;
    auto& branch = Add<TSWFActionIf>(forward);
    Add<TSWFActionStop>(forward);
    // Index 2 is the end of the list, so the marker stands after the Stop and the branch skips 1
    // byte.
    InsertMarker(forward, 2, branch.Marker, false);
    EXPECT_EQ(ListBytes(forward), "9D 02 00 01 00 07");
    // A list can be written again.
    EXPECT_EQ(ListBytes(forward), "9D 02 00 01 00 07");

    // Without a marker the stored offset is written as it is; -5 is FB FF, a jump back to its own
    // start.
    TSWFActionJump stored;
    stored.SetBranchOffset(-5);
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { stored.WriteAction(e); })), "99 02 00 FB FF");
}

TEST(Markers, ReadingPlacesLabelsWhereBranchesLand) {
    // The jump ends at byte 5 and its offset of 1 leads to byte 6, between Stop and Play. The
    // marker is put there as an entry of its own, so three actions become four entries, and the
    // jump refers to that same object.
    TSWFActionList list = Read("99 02 00 01 00  07  06  00");
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->ActionCode, TSWFActionJump::kCode);
    EXPECT_EQ(list[1]->ActionCode, 0x07);
    ASSERT_EQ(list[2]->ActionCode, actionOffsetMarker);
    EXPECT_EQ(static_cast<TSWFOffsetMarker&>(*list[2]).LabelName, "label 1");
    EXPECT_EQ(dynamic_cast<TSWFActionJump&>(*list[0]).Marker.Peek(), list[2].get());
    EXPECT_EQ(ListBytes(list), "99 02 00 01 00 07 06");

    // The jump ends at byte 6, and 6 - 6 = 0 places the marker in front of the Play.
    TSWFActionList back = Read("06  99 02 00 FA FF  00");
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0]->ActionCode, actionOffsetMarker);
    EXPECT_EQ(ListBytes(back), "06 99 02 00 FA FF");

    // A target inside a record, past the list or before it: an error label,
    // the marker stays with its action; an offset of 0 gets no label.
    for (const char* bytes : {"99 02 00 02 00  9E 00 00  00", "99 02 00 40 00  07  00", "99 02 00 F0 FF  00"}) {
        TSWFActionList bad = Read(bytes);
        ASSERT_EQ(bad[0]->ActionCode, TSWFActionJump::kCode) << bytes;
        const auto* marker = dynamic_cast<TSWFActionJump&>(*bad[0]).Marker.Peek();
        ASSERT_TRUE(marker) << bytes;
        EXPECT_EQ(marker->LabelName.rfind("Error Size offset: ", 0), 0u) << bytes;
        EXPECT_FALSE(marker->Placed);
        for (const auto& action : bad) EXPECT_NE(action->ActionCode, actionOffsetMarker) << bytes;
    }
    EXPECT_EQ(dynamic_cast<TSWFActionJump&>(*Read("99 02 00 02 00  9E 00 00  00")[0]).Marker.Peek()->LabelName,
              "Error Size offset: 2");
    TSWFActionList zero = Read("99 02 00 00 00  00");
    EXPECT_EQ(zero.size(), 1u);
}

// Every kind of block gets its labels on reading, and writes back as read.
TEST(Markers, BlockLabelsOnReading) {
    // The function and the with block have one end each and the try has three, which makes five
    // labels. The actions themselves number ten, with those inside the blocks counted as entries
    // of the same flat list.
    const std::string bytes =
        "9B 06 00 66 00 00 00 01 00  3E"          // function f { return }
        "94 02 00 02 00  06 07"                   // with { play stop }
        "8F 09 00 03 01 00 02 00 01 00 65 00"     // try { play } catch(e) { stop stop } finally { next }
        "06 07 07 04  00";
    TSWFActionList list = Read(bytes);
    std::vector<std::string> labels;
    for (const auto& action : list) {
        if (action->ActionCode == actionOffsetMarker) labels.push_back(static_cast<TSWFOffsetMarker&>(*action).LabelName);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"label 1", "label 2", "label 3", "label 4", "label 5"}));
    EXPECT_EQ(list.size(), 5u + 10u);
    // Cuts off the two spaces and the closing 00, four characters, because ListBytes writes no
    // end.
    const std::string withoutEnd = bytes.substr(0, bytes.size() - 4);
    EXPECT_EQ(ListBytes(list), ToHex(Hex(withoutEnd)));
}

TEST(Markers, BlockSizesFromMarkers) {
    TSWFActionList list;
    auto& function = Add<TSWFActionDefineFunction>(list);
    function.FunctionName = "f";
    Add<TSWFActionPlay>(list);
    Add<TSWFActionStop>(list);
    // No code size is set here: it comes from the distance between the end of the function's
    // record and this marker, 2 bytes for Play and Stop.
    InsertMarker(list, list.size(), function.Marker, false);
    EXPECT_EQ(ListBytes(list), "9B 06 00 66 00 00 00 02 00 06 07");

    TSWFActionList tries;
    auto& block = Add<TSWFActionTry>(tries);
    block.CatchBlock = true;
    block.FinallyBlock = true;
    block.CatchName = "e";
    Add<TSWFActionPlay>(tries);
    // Each marker is inserted right after the actions of its block and before the next block is
    // added, since its position in the list is the block's end. A size counts from the previous
    // block's end, so the three come out as 1, 2 and 1, not as running totals.
    InsertMarker(tries, tries.size(), block.TryMarker, false);
    Add<TSWFActionStop>(tries);
    Add<TSWFActionStop>(tries);
    InsertMarker(tries, tries.size(), block.CatchMarker, false);
    Add<TSWFActionNextFrame>(tries);
    InsertMarker(tries, tries.size(), block.FinallyMarker, false);
    EXPECT_EQ(ListBytes(tries), "8F 09 00 03 01 00 02 00 01 00 65 00 06 07 07 04");
}

TEST(Markers, CopiesReferToTheirOwnMarkers) {
    TSWFActionList source;
    auto& jump = Add<TSWFActionJump>(source);
    Add<TSWFActionStop>(source);
    InsertMarker(source, 2, jump.Marker, false);
    Add<TSWFActionPlay>(source);
    TSWFActionList copy;
    CopyActionList(source, copy);
    ASSERT_EQ(copy.size(), 4u);
    // The copied jump must refer to the marker in its own list. If it still pointed at the
    // source's marker, writing the copy would depend on another list that may change or be gone.
    EXPECT_EQ(dynamic_cast<TSWFActionJump&>(*copy[0]).Marker.Peek(), copy[2].get());
    EXPECT_NE(copy[2].get(), source[2].get());
    EXPECT_EQ(ListBytes(copy), ListBytes(source));
    EXPECT_EQ(ListBytes(copy), "99 02 00 01 00 07 06");
}

// Markers that cannot give a true number are refused when writing, naming
// the action (its place and name) and the field.
TEST(Markers, WritingRefusesWhatCannotResolve) {
    // The message is compared as a prefix of the error text.
    struct Case {
        const char* name;
        std::function<void(TSWFActionList&)> make;
        const char* message;
    };
    const Case cases[] = {
        {"forward marker in front of its action",
         [](TSWFActionList& list) {
             // Inserting at 0 pushes the jump to index 1, which is why the message names action 1.
             auto& jump = Add<TSWFActionJump>(list);
             InsertMarker(list, 0, jump.Marker, false);
         },
         "action 1 (Jump): BranchOffset: its forward marker stands at 0, before the action that refers to it"},
        {"forward marker in no list",
         [](TSWFActionList& list) {
             // GetMarker supplies a marker that stands in no list. Made a forward one, it is still
             // waiting when the list ends; the next case leaves Backward as it is and fails at the
             // jump itself.
             Add<TSWFActionJump>(list).GetMarker()->Backward = false;
             Add<TSWFActionStop>(list);
         },
         "action 0 (Jump): BranchOffset: its forward marker is never reached"},
        {"backward marker in no list", [](TSWFActionList& list) { Add<TSWFActionJump>(list).GetMarker(); },
         "action 0 (Jump): BranchOffset: a backward marker is not written before the action that refers to it"},
        {"one forward marker for two fields",
         [](TSWFActionList& list) {
             // The first jump resolves through the marker as usual. Refer then ties the second
             // jump to the same object, and the error names that second action.
             auto& first = Add<TSWFActionJump>(list);
             auto& second = Add<TSWFActionJump>(list);
             TSWFOffsetMarker& marker = InsertMarker(list, 2, first.Marker, false);
             second.Marker.Refer(&marker);
         },
         "action 1 (Jump): BranchOffset: a forward marker serves two fields"},
        {"a jump over more than 32767 bytes",
         [](TSWFActionList& list) {
             // Byte code has no header, so the marker lies exactly 40000 bytes away, beyond the
             // 32767 a signed 16-bit offset reaches.
             auto& jump = Add<TSWFActionJump>(list);
             Add<TSWFActionByteCode>(list).SetData(std::vector<uint8_t>(40000, 0x06));
             InsertMarker(list, 2, jump.Marker, false);
         },
         "action 0 (Jump): BranchOffset: a marker lies 40000 bytes away, more than a 16-bit offset can hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSWFActionList list;
        c.make(list);
        // Caught by hand because the text matters as well as the type. A list that is written
        // without an error reports a failure, and an exception of another type leaves the test and
        // fails it.
        try {
            ListBytes(list);
            ADD_FAILURE() << "written";
        } catch (const ValueError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
}

// --- Reading untrusted records ------------------------------------------------------------

TEST(UntrustedActions, MalformedRecordsAreFormatErrors) {
    // Several inputs have bytes after the bad record that would satisfy a reader ignoring its
    // length: the integer has 2 of its 4 bytes inside, and the 07s behind could supply the rest.
    // The error must therefore come from the record's own bounds, not from the end of the data.
    for (const char* bytes : {
             "96 03 00 07 01 00  07 07 07 00",  // an integer running past its record
             "96 02 00 00 61  00 00",            // a text without its end inside the record
             "88 04 00 05 00 61 00  00",         // five constants in a record with room for two
             "9B 05 00 66 00 09 00  00",         // nine parameters in a record with room for none
             "8E 0C 00 66 00 01 00 02 00 00 05 70 00 00 00  00",  // register 5 of a function with 2
             "8F 03 00 00 01 00  00",            // a Try cut short
             "99 01 00 05  00",                  // a Jump of one byte
             "96 FF 00 07",                      // a length past the data
         }) {
        EXPECT_THROW(Read(bytes), FormatError) << bytes;
    }
}

TEST(UntrustedActions, TrailingBodyBytesDoNotShiftTheList) {
    // The record states 3 body bytes but the register takes 1. Reading must go on after AA BB,
    // otherwise AA would be taken for the next action code.
    TSWFActionList list = Read("87 03 00 02 AA BB  07  00");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(dynamic_cast<TSWFActionStoreRegister&>(*list[0]).Register, 2);
    EXPECT_EQ(list[1]->ActionCode, 0x07);
}

TEST(UntrustedActions, ManyBranchesAreLabelledInOnePass) {
    // 20000 jumps that all land at the end of the list.
    std::string bytes;
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        // Each jump takes 5 bytes, so the offset spans the jumps still to come. An offset above
        // 32767 does not fit, and a one-byte Stop stands in its place: the last 6554 entries are
        // jumps, since 6553 * 5 = 32765. The very last has offset 0 and gets no label, which
        // leaves 6553 markers, one per jump although they share a target.
        const int offset = (count - 1 - i) * 5;
        char record[32];
        std::snprintf(record, sizeof record, "99 02 00 %02X %02X ", offset & 0xFF, (offset >> 8) & 0xFF);
        bytes += offset > 32767 ? "07 " : record;
    }
    TSWFActionList list = Read(bytes + "00");
    size_t markers = 0;
    for (const auto& action : list) markers += action->ActionCode == actionOffsetMarker;
    EXPECT_GT(markers, 6000u);
}

// The URL is UTF-8 in every version; the target is stored as every string
// of the file is: Windows-1252 below version 6.
TEST(Navigation, GetUrlWritesItsUrlAsUtf8InEveryVersion) {
    TSWFActionList list;
    auto& get = Add<TSWFActionGetUrl>(list);
    get.URL = "\xC3\xA9";
    get.Target = "\xC3\xA9";
    // Writes the same list for a given file version, so any difference in the bytes comes from the
    // version alone.
    const auto bytes = [&](uint8_t version) {
        return ToHex(test::Written([&](TBitsEngine& e) { WriteActionList(e, list); }, version));
    };
    // The letter is C3 A9 in UTF-8 and E9 in Windows-1252. Two strings of 3 bytes give length 6;
    // in version 5 the target shrinks to 2 bytes and the length to 5.
    EXPECT_EQ(bytes(6), "83 06 00 C3 A9 00 C3 A9 00");
    EXPECT_EQ(bytes(5), "83 05 00 C3 A9 00 E9 00");
}

TEST(Registers, DefineFunction2RefusesARegisterItDoesNotHave) {
    TSWFActionList list;
    auto& f = Add<TSWFActionDefineFunction2>(list);
    // Two registers are numbered 0 and 1, so 2 is one too high. AddParameter accepts it, and the
    // refusal comes when the list is written.
    f.RegisterCount = 2;
    f.AddParameter("p", 2);
    EXPECT_THROW(ListBytes(list), ValueError);
}

}  // namespace
}  // namespace marblewick
