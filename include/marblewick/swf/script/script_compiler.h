// ActionScript 1 and 2 source text compiled to the library's action records:
// the statements and expressions of the ECMAScript 3 family with AVM1's
// semantics, and the Flash built-in statements that have actions of their
// own (trace, gotoAndPlay, getURL, ...).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/actions/action_record.h>

namespace marblewick {

// One problem of a source, at its 1-based line and column.
struct CompileProblem {
    int Line = 1;
    int Column = 1;
    std::string Message;
};

// A source that does not compile: every problem found (up to
// kMaxCompileProblems), each at its own place. what() gives them one per
// line as "NAME:LINE:COLUMN: error: MESSAGE".
class CompileError : public Error {
public:
    CompileError(std::string sourceName, std::vector<CompileProblem> problems);
    const std::string& SourceName() const noexcept { return sourceName_; }
    const std::vector<CompileProblem>& Problems() const noexcept { return problems_; }

private:
    std::string sourceName_;
    std::vector<CompileProblem> problems_;
};

constexpr size_t kMaxCompileProblems = 20;

// The actions of a frame script (or a clip event handler) for a movie of
// the given SWF version (5 and later; functions are DefineFunction2 with
// locals in registers from 7 on). Throws CompileError, with nothing
// compiled, for a source with any error, or for a construct the version
// cannot carry ("'try' needs SWF version 7; this movie is version 6").
TSWFActionList CompileActionScript(std::string_view source, uint8_t version, const std::string& sourceName = "script");

class TSWFClipActions;

// The clip actions of a placement from its source: onClipEvent(...) blocks
// (load, unload, enterFrame, mouseMove, mouseDown, mouseUp, keyDown, keyUp,
// data, initialize, construct) and on(...) blocks (press, release,
// releaseOutside, rollOver, rollOut, dragOver, dragOut, keyPress "<Enter>"
// or keyPress "a"), each compiled as a script. Throws CompileError as
// CompileActionScript does, and for an unknown event or key.
void CompileClipActions(std::string_view source, uint8_t version, TSWFClipActions& actions,
                        const std::string& sourceName = "clip");

struct TSWFButtonCondAction;
// The condition actions of a button from its source: on(...) blocks (press,
// release, releaseOutside, rollOver, rollOut, dragOver, dragOut, keyPress
// "<Enter>" or keyPress "a"), each appended as one condition with the
// transitions Flash gives the event (dragOver and dragOut take two each).
// Throws CompileError as CompileClipActions does, and for onClipEvent.
void CompileButtonActions(std::string_view source, uint8_t version,
                          std::vector<std::unique_ptr<TSWFButtonCondAction>>& conditions,
                          const std::string& sourceName = "button");

}  // namespace marblewick
