#include <marblewick/swf/script/script_compiler.h>

#include "swf/script/script_codegen.h"
#include "swf/script/script_parser.h"

namespace marblewick {
namespace {

std::string Listed(const std::string& sourceName, const std::vector<CompileProblem>& problems) {
    std::string text;
    for (const CompileProblem& p : problems) {
        if (!text.empty()) text += "\n";
        text += sourceName + ":" + std::to_string(p.Line) + ":" + std::to_string(p.Column) + ": error: " + p.Message;
    }
    return text;
}

}  // namespace

CompileError::CompileError(std::string sourceName, std::vector<CompileProblem> problems)
    : Error(Kind::MalformedInput, Listed(sourceName, problems)),
      sourceName_(std::move(sourceName)),
      problems_(std::move(problems)) {}

TSWFActionList CompileActionScript(std::string_view source, uint8_t version, const std::string& sourceName) {
    std::vector<CompileProblem> problems;
    if (version < 5) {
        problems.push_back({1, 1, "scripts compile for SWF version 5 and later; this movie is version " +
                                      std::to_string(version)});
        throw CompileError(sourceName, std::move(problems));
    }
    const script::Program program = script::Parse(source, problems);
    if (problems.empty()) {
        TSWFActionList actions = script::Generate(program, version, problems);
        if (problems.empty()) return actions;
    }
    if (problems.size() > kMaxCompileProblems) problems.resize(kMaxCompileProblems);
    throw CompileError(sourceName, std::move(problems));
}

}  // namespace marblewick
