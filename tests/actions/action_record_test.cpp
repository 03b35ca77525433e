/*
 * Checks action records at byte level: what a single action writes, what a list of bytes reads as,
 * and how lists are copied. Expected bytes are hex text, produced by one helper that writes an
 * action alone and compared as strings. The reading helper takes its budget as a parameter, so the
 * tests can set it apart from the length of the data.
 */
#include <marblewick/swf/actions/action_record.h>

#include <gtest/gtest.h>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/actions/branch_actions.h>
#include <marblewick/swf/actions/byte_code_action.h>
#include <marblewick/swf/actions/simple_actions.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;
using test::Written;

std::string ActionBytes(TSWFAction& action) {
    return ToHex(Written([&](TBitsEngine& e) { action.WriteAction(e); }));
}

// The list is used after bytes is gone, so its actions must own what they keep.
TSWFActionList Read(const std::string& hex, uint16_t budget) {
    const auto bytes = Hex(hex);
    ReadView view(bytes);
    TBitsEngine engine(view);
    TSWFActionList list;
    ReadActionList(engine, list, budget);
    return list;
}

TEST(Actions, RecordsAndVersions) {
    TSWFActionPlay play;
    EXPECT_EQ(ActionBytes(play), "06");
    EXPECT_EQ(RecordSize(play), 1u);
    TSWFActionCall call;
    // A code of 0x80 or more is followed by a 16-bit body length, here 0, which makes 3 bytes.
    // Play, below 0x80, is its code alone.
    EXPECT_EQ(ActionBytes(call), "9E 00 00");
    EXPECT_EQ(RecordSize(call), 3u);
    // WaitForFrame2 carries its one-byte skip count.
    TSWFActionWaitForFrame2 wait;
    wait.SkipCount = 4;
    EXPECT_EQ(ActionBytes(wait), "8D 01 00 04");
    const std::pair<uint8_t, uint8_t> versions[] = {{0x07, 3}, {0x0A, 4}, {0x3A, 5}, {0x54, 6}, {0x69, 7}, {0x2A, 7},
                                                    {0x9E, 4}};
    for (auto [code, version] : versions) {
        auto action = CreateActionByCode(code);
        // The cast makes a failure print the code as a number; a uint8_t would print as a
        // character.
        ASSERT_TRUE(action) << int(code);
        EXPECT_EQ(action->ActionCode, code);
        EXPECT_EQ(action->RequiredVersion(), version) << int(code);
    }
    // Code 0 ends a list and 0x16 belongs to no action; both give null rather than an exception.
    EXPECT_EQ(CreateActionByCode(0), nullptr);
    EXPECT_EQ(CreateActionByCode(0x16), nullptr);
    EXPECT_EQ(ActionName(0x07), "Stop");
    EXPECT_EQ(ActionName(0x9A), "GetURL2");
}

TEST(Actions, ReadingLists) {
    auto call = Read("9E 00 00 00", 4);
    ASSERT_EQ(call.size(), 1u);
    EXPECT_EQ(call[0]->ActionCode, 0x9E);
    EXPECT_EQ(call[0]->BodyLength, 0);

    auto wait = Read("8D 01 00 05 00", 5);
    ASSERT_EQ(wait.size(), 1u);
    EXPECT_EQ(wait[0]->BodyLength, 1);
    EXPECT_EQ(dynamic_cast<TSWFActionWaitForFrame2&>(*wait[0]).SkipCount, 5);
    EXPECT_EQ(ActionBytes(*wait[0]), "8D 01 00 05");

    // An empty WaitForFrame2, as older writers left it, reads as a skip
    // count of 0 and is written empty again: a byte more would move what
    // branches and blocks reach past it.
    auto empty = Read("8D 00 00 00", 4);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(dynamic_cast<TSWFActionWaitForFrame2&>(*empty[0]).SkipCount, 0);
    EXPECT_FALSE(dynamic_cast<TSWFActionWaitForFrame2&>(*empty[0]).SkipCountStored);
    EXPECT_EQ(ActionBytes(*empty[0]), "8D 00 00");

    EXPECT_EQ(Read("07 06 00", 0).size(), 1u);  // a budget of 0 still reads one record

    // The unknown code 0x16 is below 0x80 and so has no body: one byte is dropped and the Stop
    // after it becomes the first action.
    auto dropped = Read("16 07 00", 3);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0]->ActionCode, 0x07);
}

TEST(Actions, UnknownLongCodesAreKeptWhole) {
    // C0 is unknown too, but its length says 2 bytes follow. Its 5 bytes, header included, become
    // one byte-code action, and the Stop behind them is still found.
    auto list = Read("C0 02 00 AA BB 07 00", 7);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->ActionCode, actionByteCode);
    EXPECT_EQ(list[1]->ActionCode, 0x07);
    std::string written;
    for (auto& action : list) written += (written.empty() ? "" : " ") + ActionBytes(*action);
    EXPECT_EQ(written, "C0 02 00 AA BB 07");
}

TEST(Actions, RunningOutOfDataIsAFormatError) {
    // The budget of 100 lies far beyond the data, so it cannot end the list first. The first two
    // inputs lack the closing 00, the third promises 5 body bytes and has 1, and the last breaks
    // off inside its length.
    for (const char* bytes : {"07", "07 06", "96 05 00 01", "C0 09"}) {
        EXPECT_THROW(Read(bytes, 100), FormatError) << bytes;
    }
}

TEST(Actions, CopyIsDeepAndByteCodeHasNoHeader) {
    TSWFActionList source;
    source.push_back(std::make_unique<TSWFActionStop>());
    auto raw = std::make_unique<TSWFActionByteCode>();
    raw->SetData({0x06, 0x07});
    EXPECT_EQ(ActionBytes(*raw), "06 07");
    source.push_back(std::move(raw));
    TSWFActionList target;
    CopyActionList({}, target);
    EXPECT_TRUE(target.empty());
    CopyActionList(source, target);
    ASSERT_EQ(target.size(), 2u);
    // Another object with the same bytes: the copy must not share actions with its source.
    EXPECT_NE(target[1].get(), source[1].get());
    EXPECT_EQ(ActionBytes(*target[1]), "06 07");
}

}  // namespace
}  // namespace marblewick
