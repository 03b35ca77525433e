/*
 * Turns ActionScript source into action lists, for a whole script, for a clip's handlers or for a
 * button's handlers. Source goes through the parser to a tree and from there through
 * script::Generate to actions; both stages append to one problem list, and a list that is not
 * empty ends in a CompileError instead of a result. Clips and buttons share CompileHandlers and
 * differ in the function that maps event names to flags. Their output is touched after the whole
 * source has compiled, so a CompileError leaves it as it was.
 */
#include <marblewick/swf/script/script_compiler.h>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/swf/actions/offset_marker.h>
#include <marblewick/swf/tags/button_tags.h>
#include <marblewick/swf/tags/place_object.h>

#include "swf/script/script_codegen.h"
#include "swf/script/script_parser.h"

namespace marblewick {
namespace {

// One line per problem, as in "a.as:3:7: error: ...", without a line break at the end; an empty
// list gives an empty text.
std::string Listed(const std::string& sourceName, const std::vector<CompileProblem>& problems) {
    std::string text;
    for (const CompileProblem& p : problems) {
        if (!text.empty()) text += "\n";
        text += sourceName + ":" + std::to_string(p.Line) + ":" + std::to_string(p.Column) + ": error: " + p.Message;
    }
    return text;
}

}  // namespace

// The base is built before the members, so Listed reads sourceName and problems before they are
// moved from.
CompileError::CompileError(std::string sourceName, std::vector<CompileProblem> problems)
    : Error(Kind::MalformedInput, Listed(sourceName, problems)),
      sourceName_(std::move(sourceName)),
      problems_(std::move(problems)) {}

TSWFActionList CompileActionScript(std::string_view source, uint8_t version, const std::string& sourceName) {
    std::vector<CompileProblem> problems;
    // Checked before parsing; the problem sits at 1:1 because it concerns the script as a whole.
    if (version < 5) {
        problems.push_back({1, 1, "scripts compile for SWF version 5 and later; this movie is version " +
                                      std::to_string(version)});
        throw CompileError(sourceName, std::move(problems));
    }
    const script::Program program = script::Parse(source, problems);
    // After a parse error the tree lacks the statements that failed, so it is not handed to the
    // generator.
    if (problems.empty()) {
        TSWFActionList actions = script::Generate(program, version, problems);
        if (problems.empty()) {
            // Written once here, so that what no record can hold (a
            // branch past 32 KiB, a function past 64 KiB) is a compile
            // error, not a failure when the movie is saved.
            try {
                // The stream is thrown away; what counts is whether WriteActionList throws.
                MemoryStream scratch;
                TBitsEngine engine(scratch, version);
                WriteActionList(engine, actions);
                return actions;
            } catch (const ValueError& error) {
                problems.push_back({1, 1, std::string("the script compiles to more than its records can hold: ") +
                                              error.what()});
            }
        }
    }
    // The lexer does not stop at the limit, so the list can be longer than that here. It holds at
    // least one problem, since the path that leaves it empty has returned above.
    if (problems.size() > kMaxCompileProblems) problems.resize(kMaxCompileProblems);
    throw CompileError(sourceName, std::move(problems));
}

namespace {

// The flag of an event a clip's handler names; 0 for none.
TSWFClipEvents ClipEventFlag(const std::string& name, bool onClipEvent) {
    // Two tables keep the two kinds of handler apart: "press" inside onClipEvent is not found and
    // gives 0.
    static const std::pair<const char*, TSWFClipEvents> clipEvents[] = {
        {"load", ClipEventLoad},         {"unload", ClipEventUnload},       {"enterFrame", ClipEventEnterFrame},
        {"mouseMove", ClipEventMouseMove}, {"mouseDown", ClipEventMouseDown}, {"mouseUp", ClipEventMouseUp},
        {"keyDown", ClipEventKeyDown},   {"keyUp", ClipEventKeyUp},         {"data", ClipEventData},
        {"initialize", ClipEventInitialize}, {"construct", ClipEventConstruct}};
    static const std::pair<const char*, TSWFClipEvents> buttonEvents[] = {
        {"press", ClipEventPress},       {"release", ClipEventRelease},     {"releaseOutside", ClipEventReleaseOutside},
        {"rollOver", ClipEventRollOver}, {"rollOut", ClipEventRollOut},     {"dragOver", ClipEventDragOver},
        {"dragOut", ClipEventDragOut},   {"keyPress", ClipEventKeyPress}};
    if (onClipEvent) {
        for (const auto& [n, flag] : clipEvents) {
            if (name == n) return flag;
        }
    } else {
        for (const auto& [n, flag] : buttonEvents) {
            if (name == n) return flag;
        }
    }
    return 0;
}

// The key code of keyPress: a special key by its name, or one character.
int KeyCode(const std::string& key) {
    static const std::pair<const char*, int> keys[] = {
        {"<Left>", 1},  {"<Right>", 2},   {"<Home>", 3},     {"<End>", 4},     {"<Insert>", 5},
        {"<Delete>", 6}, {"<Backspace>", 8}, {"<Enter>", 13}, {"<Up>", 14},     {"<Down>", 15},
        {"<PageUp>", 16}, {"<PageDown>", 17}, {"<Tab>", 18},  {"<Escape>", 19}, {"<Space>", 32}};
    for (const auto& [n, code] : keys) {
        if (key == n) return code;
    }
    // A printable ASCII character is its own code: "a" gives 97. A letter beyond ASCII takes two
    // or more bytes in UTF-8, so it fails the size test and gives -1.
    if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 && static_cast<unsigned char>(key[0]) < 127) {
        return static_cast<unsigned char>(key[0]);
    }
    // -1 rather than 0, since 0 in CompiledHandler stands for no key.
    return -1;
}

}  // namespace

namespace {

// One compiled handler: the events it answers, as the caller's flags, and
// the key code of a keyPress (0 for none).
struct CompiledHandler {
    uint32_t Flags = 0;
    int Key = 0;
    TSWFActionList Actions;
};

// Compiles every handler of a source, asking flagOf for the flags of each
// event name (0: not an event of this owner; keyPress is answered by the key
// code). Throws CompileError with every problem found.
std::vector<CompiledHandler> CompileHandlers(std::string_view source, uint8_t version, const std::string& sourceName,
                                             const char* owner, bool buttonsOnly,
                                             uint32_t (*flagOf)(const std::string&, bool onClipEvent)) {
    std::vector<CompileProblem> problems;
    if (version < 5) {
        problems.push_back({1, 1, std::string(owner) + " from source need SWF version 5; this movie is version " +
                                      std::to_string(version)});
        throw CompileError(sourceName, std::move(problems));
    }
    std::vector<script::Handler> handlers = script::ParseHandlers(source, problems);
    std::vector<CompiledHandler> compiled;
    for (const script::Handler& handler : handlers) {
        CompiledHandler c;
        // One problem stands for the whole handler; its events and body are not looked at.
        if (buttonsOnly && handler.OnClipEvent) {
            problems.push_back({handler.Line, handler.Column,
                                "onClipEvent handlers belong to clips; a button takes on (press, release, ...)"});
            continue;
        }
        // Events and EventPlaces run in parallel; the parser appends to both for each event name.
        for (size_t i = 0; i < handler.Events.size(); ++i) {
            const std::string& event = handler.Events[i];
            const auto [line, column] = handler.EventPlaces[i];
            // Must come before flagOf, as ButtonFlagOf has no entry for keyPress. In onClipEvent
            // the name does go to flagOf, which gives 0, and is reported as no event.
            if (event == "keyPress" && !handler.OnClipEvent) {
                c.Key = KeyCode(handler.Key);
                // A negative key stays in c, but the problem added here makes the function throw
                // before c can reach a caller.
                if (c.Key < 0) {
                    problems.push_back({line, column, "'" + handler.Key +
                                                          "' is no key: give one character or <Enter>, <Space>, <Left>, ..."});
                }
                continue;
            }
            const uint32_t flag = flagOf(event, handler.OnClipEvent);
            if (!flag) {
                problems.push_back({line, column, "'" + event + "' is no event of " +
                                                      (handler.OnClipEvent
                                                           ? "onClipEvent (load, enterFrame, mouseDown, ...)"
                                                           : "on (press, release, rollOver, keyPress, ...)")});
                continue;
            }
            // Events of one handler share one action list, so their flags are joined: on (press,
            // release) becomes one record that answers both.
            c.Flags |= flag;
        }
        // Once a problem is known no more code is generated, yet the event names of later handlers
        // are still checked.
        if (problems.empty()) c.Actions = script::Generate(handler.Body, version, problems);
        compiled.push_back(std::move(c));
    }
    if (!problems.empty()) {
        if (problems.size() > kMaxCompileProblems) problems.resize(kMaxCompileProblems);
        throw CompileError(sourceName, std::move(problems));
    }
    return compiled;
}

uint32_t ClipFlagOf(const std::string& name, bool onClipEvent) { return ClipEventFlag(name, onClipEvent); }

// The transitions of a button's on(...) event.
uint32_t ButtonFlagOf(const std::string& name, bool) {
    // dragOver and dragOut each cover two transitions, with the flags joined. The bool goes unread
    // because CompileHandlers has refused a button's onClipEvent handlers by then.
    static const std::pair<const char*, uint32_t> events[] = {
        {"press", condOverUpToOverDown},
        {"release", condOverDownToOverUp},
        {"releaseOutside", condOutDownToIdle},
        {"rollOver", condIdleToOverUp},
        {"rollOut", condOverUpToIdle},
        {"dragOver", condOutDownToOverDown | condIdleToOverDown},
        {"dragOut", condOverDownToOutDown | condOverDownToIdle}};
    for (const auto& [n, flag] : events) {
        if (name == n) return flag;
    }
    return 0;
}

}  // namespace

void CompileClipActions(std::string_view source, uint8_t version, TSWFClipActions& actions, const std::string& sourceName) {
    auto compiled = CompileHandlers(source, version, sourceName, "clip actions", false, ClipFlagOf);
    for (CompiledHandler& c : compiled) {
        // Key is 0 or a code from 1 to 126 here, so the cast to a byte loses nothing.
        actions.AddRecord(c.Flags, static_cast<uint8_t>(c.Key)).Actions = std::move(c.Actions);
    }
}

void CompileButtonActions(std::string_view source, uint8_t version,
                          std::vector<std::unique_ptr<TSWFButtonCondAction>>& conditions,
                          const std::string& sourceName) {
    auto compiled = CompileHandlers(source, version, sourceName, "button actions", true, ButtonFlagOf);
    for (CompiledHandler& c : compiled) {
        auto condition = std::make_unique<TSWFButtonCondAction>();
        // on (keyPress "<Enter>") alone leaves Conditions at 0 and sets KeyPress to 13.
        condition->Conditions = static_cast<uint16_t>(c.Flags);
        condition->KeyPress = static_cast<uint8_t>(c.Key);
        condition->Actions = std::move(c.Actions);
        // Appended in source order, after the conditions the caller already has.
        conditions.push_back(std::move(condition));
    }
}

}  // namespace marblewick
