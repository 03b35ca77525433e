/*
 * Checks how action lists are written, read, copied and owned, first in the DoAction tag alone,
 * then through the script class that writes one, and last inside a movie. Expected bytes are given
 * as hex, and the closing 00 of a list belongs to the record, not to the list. The version a tag
 * requires follows from the actions it holds, and a movie takes it over when its body is built.
 */
#include <marblewick/swf/tags/do_action.h>

#include <gtest/gtest.h>

#include <marblewick/swf/actions/block_actions.h>
#include <marblewick/swf/actions/byte_code_action.h>
#include <marblewick/swf/actions/push_action.h>
#include <marblewick/swf/actions/simple_actions.h>
#include <marblewick/swf/movie/flash_action_script.h>
#include <marblewick/swf/movie/flash_movie.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;
using test::Written;

// Even an empty list is stored as its end byte, hence length 1. The same script then grows step by
// step: an integer push raises the required version from 3 to 5, and a try action to 7.
TEST(DoAction, RecordsAndVersions) {
    TSWFDoAction empty;
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { empty.WriteTag(e); })), "01 03 00");
    EXPECT_EQ(empty.RequiredVersion(), 3);

    TSWFDoAction script;
    script.Actions().push_back(std::make_unique<TSWFActionPlay>());
    script.Actions().push_back(std::make_unique<TSWFActionStop>());
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { script.WriteTag(e); })), "03 03 06 07 00");
    EXPECT_EQ(script.RequiredVersion(), 3);

    auto push = std::make_unique<TSWFActionPush>();
    push->AddValue(int64_t{1});
    script.Actions().push_back(std::move(push));
    EXPECT_EQ(script.RequiredVersion(), 5);
    script.Actions().push_back(std::make_unique<TSWFActionTry>());
    EXPECT_EQ(script.RequiredVersion(), 7);
}

// By default the body stays one byte-code action; with ParseActions set before reading, the same
// bytes become two actions.
TEST(DoAction, RawAndParsedReading) {
    const auto body = Hex("06 07 00");
    TSWFDoAction raw;
    ReadTagBody(raw, body);
    ASSERT_EQ(raw.Actions().size(), 1u);
    EXPECT_EQ(raw.Actions()[0]->ActionCode, actionByteCode);
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { raw.WriteBody(e); })), "06 07 00");

    TSWFDoAction parsed;
    parsed.ParseActions = true;
    ReadTagBody(parsed, body);
    ASSERT_EQ(parsed.Actions().size(), 2u);
    EXPECT_EQ(parsed.Actions()[0]->ActionCode, 0x06);
    EXPECT_EQ(parsed.Actions()[1]->ActionCode, 0x07);

    // A body of 0 bytes is an empty list, in both modes.
    for (const bool parse : {false, true}) {
        TSWFDoAction none;
        none.ParseActions = parse;
        EXPECT_EQ(ReadTagBody(none, {}), 0u);
        EXPECT_TRUE(none.Actions().empty());
    }
}

// A DoAction over more than 65535 bytes reads to its end.
TEST(DoAction, LongBodiesAreReadWhole) {
    // 69999 one-byte actions and the end byte. A length held in 16 bits would wrap to 4464 and
    // lose most of them.
    std::vector<uint8_t> body(70000, 0x06);
    body.back() = 0;
    TSWFDoAction parsed;
    parsed.ParseActions = true;
    ReadTagBody(parsed, body);
    EXPECT_EQ(parsed.Actions().size(), 69999u);
}

// The pointers must differ: each tag owns its list, so a shared action would be freed twice.
TEST(DoAction, AssignCopiesTheActions) {
    TSWFDoAction source;
    source.Actions().push_back(std::make_unique<TSWFActionStop>());
    TSWFDoAction copy;
    copy.Assign(source);
    ASSERT_EQ(copy.Actions().size(), 1u);
    EXPECT_NE(copy.Actions()[0].get(), source.Actions()[0].get());
    EXPECT_TRUE(copy.OwnsActions());
}

// Writing twice gives equal bytes only if the first write leaves the list in place.
TEST(ActionScript, WritesADoActionAndKeepsItsList) {
    TFlashActionScript script;
    EXPECT_EQ(script.RequiredVersion(), 1);
    script.Add<TSWFActionPlay>();
    script.Add<TSWFActionStop>();
    const auto first = Written([&](TBitsEngine& e) { script.WriteTag(e); });
    const auto second = Written([&](TBitsEngine& e) { script.WriteTag(e); });
    EXPECT_EQ(ToHex(first), "03 03 06 07 00");
    EXPECT_EQ(first, second);
    EXPECT_EQ(script.Actions().size(), 2u);
    EXPECT_EQ(script.RequiredVersion(), 3);

    TSWFActionList mine;
    {
        // Built over a caller's list, the script adds to it without owning it; the inner scope
        // destroys the script before the list is checked.
        TFlashActionScript over(mine);
        over.Add<TSWFActionStop>();
        EXPECT_FALSE(over.OwnsActions());
    }
    EXPECT_EQ(mine.size(), 1u);  // the caller's list outlives the script
}

TEST(ActionScript, MovieRaisesItsVersionForTheScript) {
    TFlashMovie movie(0, 0, 2000, 2000, 12);
    TFlashActionScript* script = movie.AddActionScript();
    // Try needs version 7, which the movie must have taken over once BuildBody returns.
    script->Add<TSWFActionTry>().SetTrySize(0);
    movie.ShowFrame();
    movie.BuildBody();
    EXPECT_EQ(movie.Version, 7);
    EXPECT_EQ(movie.Body.Bytes()[0], 0x0C);  // a DoAction of 12 bytes: the Try, then the end byte
}

}  // namespace
}  // namespace marblewick
