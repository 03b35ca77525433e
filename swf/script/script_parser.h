// ActionScript source to its syntax tree: a recursive-descent parser with
// precedence climbing for binary operators. Errors are collected with their
// places; after one, parsing resumes at the next statement.
#pragma once

#include <string_view>
#include <vector>

#include <marblewick/swf/script/script_compiler.h>
#include "swf/script/script_syntax.h"

namespace marblewick::script {

// How deep statements and expressions may nest: deeper sources are refused
// with an error, never by running out of stack.
constexpr int kMaxNesting = 200;
// How many operators, member accesses or calls may follow one another in
// one expression (each nests the expression before it), and how long a
// chain of else if may be.
constexpr int kMaxChain = 2000;

// The tree of a source; problems found are added to problems (the tree is
// then not to be compiled).
Program Parse(std::string_view source, std::vector<CompileProblem>& problems);

// The handlers of a clip's source: onClipEvent(...) and on(...) blocks, and
// nothing else.
std::vector<Handler> ParseHandlers(std::string_view source, std::vector<CompileProblem>& problems);

}  // namespace marblewick::script
