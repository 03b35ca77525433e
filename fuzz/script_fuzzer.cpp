// The ActionScript compiler. The first byte picks the version (5 to 10),
// the rest is the source. Any source either compiles to an action list that
// writes and reads back, or raises CompileError whose every problem lies
// inside the text (a line it has, a column up to one past that line's end).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>
#include <marblewick/swf/actions/offset_marker.h>
#include <marblewick/swf/script/script_compiler.h>
#include <marblewick/swf/tags/do_action.h>

using namespace marblewick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t version = static_cast<uint8_t>(5 + data[0] % 6);
    const std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);
    TSWFActionList actions;
    try {
        actions = CompileActionScript(source, version, "fuzz.as");
    } catch (const CompileError& error) {
        // The length of each line, to place the problems.
        std::vector<size_t> lines(1, 0);
        for (const char c : source) {
            if (c == '\n') {
                lines.push_back(0);
            } else {
                ++lines.back();
            }
        }
        fuzz::Require(!error.Problems().empty(), "a compile error without a problem");
        for (const CompileProblem& p : error.Problems()) {
            fuzz::Require(p.Line >= 1 && static_cast<size_t>(p.Line) <= lines.size(), "a problem on a line the source lacks");
            fuzz::Require(p.Column >= 1 && static_cast<size_t>(p.Column) <= lines[static_cast<size_t>(p.Line - 1)] + 1,
                          "a problem past the end of its line");
        }
        return 0;
    }
    MemoryStream written;
    TBitsEngine engine(written, version);
    try {
        WriteActionList(engine, actions);
    } catch (const ValueError&) {
        // A script past what its records can hold (a branch of more than
        // 32 KiB, a function body past 64 KiB) is refused by the writer.
        return 0;
    }
    engine.WriteByte(0);
    TSWFDoAction again;
    again.ParseActions = true;
    try {
        ReadTagBody(again, written.View(), version);
    } catch (const FormatError&) {
        fuzz::Require(false, "a compiled script does not read back");
    }
    return 0;
}
