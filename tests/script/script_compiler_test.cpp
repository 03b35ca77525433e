// ActionScript source to action records: bytes worked out by hand from the
// action formats, and errors at their places.
#include <gtest/gtest.h>

#include <string>

#include <marblewick/swf/actions/offset_marker.h>
#include <marblewick/swf/movie/flash_action_script.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/script/script_compiler.h>
#include <marblewick/swf/tags/place_object.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;
using test::Written;

std::string Compiled(const std::string& source, uint8_t version) {
    TSWFActionList list = CompileActionScript(source, version, "test.as");
    return ToHex(Written([&](TBitsEngine& e) { WriteActionList(e, list); }, version));
}

struct ByteCase {
    const char* what;
    const char* source;
    uint8_t version;
    const char* bytes;
};

class CompiledBytes : public testing::TestWithParam<ByteCase> {};

TEST_P(CompiledBytes, AreTheActionsWorkedOutByHand) {
    const ByteCase& c = GetParam();
    EXPECT_EQ(Compiled(c.source, c.version), ToHex(Hex(c.bytes)));
}

INSTANTIATE_TEST_SUITE_P(
    Script, CompiledBytes,
    testing::Values(
        // Push "hi" (type 0, text and its zero), Trace.
        ByteCase{"Trace", R"(trace("hi");)", 6, "96 04 00 00 68 69 00  26"},
        // The pool holds "i", pushed four times. The loop's If jumps 15
        // bytes forward, past the body and the Jump; the Jump 36 back to the
        // test.
        ByteCase{"WhileLoop", "var i = 0; while (i < 3) { i++; }", 6,
                 "88 04 00 01 00 69 00"                  // ConstantPool ["i"]
                 "96 07 00 08 00 07 00 00 00 00  3C"     // Push c0, 0; DefineLocal
                 "96 02 00 08 00  1C"                    // Push c0; GetVariable
                 "96 05 00 07 03 00 00 00  48  12"       // Push 3; Less2; Not
                 "9D 02 00 0F 00"                        // If +15
                 "96 04 00 08 00 08 00  1C  50  1D"      // Push c0, c0; GetVariable; Increment; SetVariable
                 "99 02 00 DC FF"},                      // Jump -36
        // Parameters a and b in registers 1 and 2, the local c in 3; this,
        // arguments and super unused, so suppressed (flags 2A 00).
        ByteCase{"FunctionRegisters", "function f(a, b) { var c = a + b; return c; }", 7,
                 "8E 0F 00 66 00 02 00 04 2A 00 01 61 00 02 62 00 13 00"  // DefineFunction2 f, 19 bytes of body
                 "96 04 00 04 01 04 02  47"                                // Push r1, r2; Add2
                 "87 01 00 03  17"                                         // StoreRegister 3; Pop
                 "96 02 00 04 03  3E"}),                                   // Push r3; Return
    [](const testing::TestParamInfo<ByteCase>& info) { return std::string(info.param.what); });

struct BadSource {
    const char* what;
    const char* source;
    uint8_t version;
    int line;
    int column;
    const char* message;  // the start of the first problem's message
};

class CompileRefuses : public testing::TestWithParam<BadSource> {};

TEST_P(CompileRefuses, AtThePlaceOfTheProblem) {
    const BadSource& bad = GetParam();
    try {
        CompileActionScript(bad.source, bad.version, "test.as");
        FAIL() << "compiled";
    } catch (const CompileError& error) {
        ASSERT_FALSE(error.Problems().empty());
        const CompileProblem& p = error.Problems()[0];
        EXPECT_EQ(p.Line, bad.line) << p.Message;
        EXPECT_EQ(p.Column, bad.column) << p.Message;
        EXPECT_EQ(p.Message.rfind(bad.message, 0), 0u) << p.Message;
        EXPECT_EQ(std::string(error.what()).rfind("test.as:" + std::to_string(bad.line) + ":", 0), 0u) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Script, CompileRefuses,
    testing::Values(
        BadSource{"CallNotClosed", "trace(\"hi\"", 6, 1, 11,
                  "expected ')' after the arguments of the call to 'trace', found the end of the script"},
        BadSource{"BreakOutsideALoop", "if (x) {\n  break;\n}", 6, 2, 3, "'break' outside a loop or switch"},
        BadSource{"TryBeforeSeven", "try { x(); } catch (e) {}", 6, 1, 1, "'try' needs SWF version 7; this movie is version 6"},
        BadSource{"StrictEqualityInFive", "trace(a === b);", 5, 1, 7, "'===' needs SWF version 6"},
        BadSource{"ReturnOutsideAFunction", "return 1;", 7, 1, 1, "'return' outside a function"},
        BadSource{"TextNotClosed", "var s = \"abc;\n", 6, 1, 9, "a text opened with \" is not closed on its line"},
        BadSource{"AssignToACall", "f() = 1;", 6, 1, 5, "the left side of '=' cannot be assigned to"},
        BadSource{"ImportOfAFile", "import mx.core.View;", 7, 1, 1, "'import' of other files is not supported"},
        BadSource{"TraceArity", "trace();", 6, 1, 1, "'trace' takes 1 argument, not 0"},
        BadSource{"ExtendsBeforeSeven", "class B extends A {}", 6, 1, 1, "'extends' needs SWF version 7"},
        BadSource{"ClassInsideABlock", "if (x) { class A {} }", 7, 1, 10, "a class is defined at the top of its source"},
        BadSource{"GetterWithAParameter", "class A { function get x(y) { return 1; } }", 7, 1, 11,
                  "a getter takes no parameter"},
        BadSource{"MissingSemicolon", "var a = 1 var b = 2;", 6, 1, 11, "expected ';' after the variable declaration"}),
    [](const testing::TestParamInfo<BadSource>& info) { return std::string(info.param.what); });

// Several errors are reported together, each at its own place, and parsing
// goes on after each.
TEST(CompileErrors, SeveralAtTheirPlaces) {
    try {
        CompileActionScript("var = 1;\ntrace(2);\nx = ;\nbreak;\n", 6, "two.as");
        FAIL() << "compiled";
    } catch (const CompileError& error) {
        ASSERT_EQ(error.Problems().size(), 2u) << error.what();
        EXPECT_EQ(error.Problems()[0].Line, 1);
        EXPECT_EQ(error.Problems()[1].Line, 3);
        EXPECT_EQ(error.SourceName(), "two.as");
    }
}

// What no record can hold is a compile error with a place, not a failure
// when the movie is saved: a text past a Push record, a function body past
// its 16-bit size.
TEST(CompileErrors, SizesPastTheRecords) {
    const std::string longText = "trace(\"" + std::string(70000, 'a') + "\");";
    std::string bigFunction = "function f() {\n";
    for (int i = 0; i < 9000; ++i) bigFunction += "trace(\"abcdefghij\" + x);\n";
    bigFunction += "}";
    const std::pair<std::string, std::string> cases[] = {
        {longText, "test.as:1:7: error: a text of 70000 bytes"},
        {bigFunction, "test.as:1:1: error: the script compiles to more than its records can hold"},
    };
    for (const auto& [source, message] : cases) {
        try {
            CompileActionScript(source, 8, "test.as");
            ADD_FAILURE() << "compiled";
        } catch (const CompileError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(message, 0), 0u) << error.what();
        }
    }
}

// Chains that each nest the one before: long enough for any script, and
// past that an error, never a stack overflow.
TEST(CompileErrors, LongChains) {
    std::string elseIfs = "if (a) x = 1;";
    for (int i = 0; i < 500; ++i) elseIfs += " else if (a) x = 1;";
    EXPECT_NO_THROW(CompileActionScript(elseIfs, 7));
    std::string sum = "x = 1", members = "x = a", calls = "f";
    for (int i = 0; i < 30000; ++i) {
        sum += "+1";
        members += ".b";
        calls += "()";
    }
    for (int i = 0; i < 2000; ++i) elseIfs += " else if (a) x = 1;";
    for (const std::string& source : {sum + ";", members + ";", calls + ";", elseIfs}) {
        try {
            CompileActionScript(source, 7);
            ADD_FAILURE() << "compiled";
        } catch (const CompileError& error) {
            EXPECT_NE(std::string(error.what()).find("in a row"), std::string::npos) << error.what();
        }
    }
}

// Nesting is a budget: a deep source is an error, never a stack overflow.
TEST(CompileErrors, DeepNestingIsRefused) {
    for (const std::string& source : {std::string(100000, '(') + "1" + std::string(100000, ')'),
                                      std::string(100000, '{') + std::string(100000, '}'),
                                      "x = " + std::string(100000, '-') + "1;", std::string(100000, '[')}) {
        try {
            CompileActionScript(source, 7);
            ADD_FAILURE() << "compiled";
        } catch (const CompileError& error) {
            EXPECT_NE(std::string(error.what()).find("nested deeper than"), std::string::npos) << error.what();
        }
    }
}

// A placement's handlers from source: each block one clip action record with
// its events; a key press by its key code.
TEST(ClipActions, FromHandlers) {
    TSWFClipActions actions;
    CompileClipActions("onClipEvent(load, enterFrame) { trace(1); }\n"
                       "on(press) { play(); }\n"
                       "on(keyPress \"<Enter>\") { stop(); }\n"
                       "on(keyPress \"a\") { stop(); }",
                       6, actions, "clip.as");
    ASSERT_EQ(actions.ClipActionRecords.size(), 4u);
    EXPECT_EQ(actions.ClipActionRecords[0]->EventFlags, ClipEventLoad | ClipEventEnterFrame);
    EXPECT_EQ(actions.ClipActionRecords[1]->EventFlags, ClipEventPress);
    EXPECT_EQ(actions.ClipActionRecords[2]->EventFlags, ClipEventKeyPress);
    EXPECT_EQ(actions.ClipActionRecords[2]->KeyCode, 13);
    EXPECT_EQ(actions.ClipActionRecords[3]->KeyCode, 'a');
    EXPECT_EQ(actions.AllEventFlags, ClipEventLoad | ClipEventEnterFrame | ClipEventPress | ClipEventKeyPress);
    // Push 1, Trace.
    EXPECT_EQ(actions.ClipActionRecords[0]->Actions.size(), 2u);

    struct Bad {
        const char* source;
        int line, column;
        const char* message;
    };
    const Bad bad[] = {
        {"onClipEvent(press) {}", 1, 13, "'press' is no event of onClipEvent"},
        {"on(keyPress \"<Nothing>\") {}", 1, 4, "'<Nothing>' is no key"},
        {"trace(1);", 1, 1, "expected 'onClipEvent(...)' or 'on(...)' in a clip's script"},
        {"onClipEvent(load) { break; }", 1, 21, "'break' outside a loop or switch"},
    };
    for (const Bad& b : bad) {
        TSWFClipActions none;
        try {
            CompileClipActions(b.source, 6, none, "clip.as");
            ADD_FAILURE() << b.source;
        } catch (const CompileError& error) {
            const CompileProblem& p = error.Problems().front();
            EXPECT_EQ(p.Line, b.line) << b.source;
            EXPECT_EQ(p.Column, b.column) << b.source;
            EXPECT_EQ(p.Message.rfind(b.message, 0), 0u) << p.Message;
            EXPECT_TRUE(none.ClipActionRecords.empty());
        }
    }
}

// A movie's frame script from source: compiled for the movie's version; a
// source with errors adds nothing to the movie.
TEST(MovieScript, FromSource) {
    TFlashMovie movie(0, 0, 2000, 2000, 12);
    movie.SetVersion(5);
    EXPECT_THROW(movie.AddActionScript("try { } finally { }", "frame.as"), CompileError);
    EXPECT_EQ(movie.Objects.size(), 0u);
    TFlashActionScript* script = movie.AddActionScript("trace(\"hi\");", "frame.as");
    ASSERT_EQ(script->Actions().size(), 2u);
    EXPECT_EQ(movie.Objects.size(), 1u);
}

}  // namespace
}  // namespace marblewick
