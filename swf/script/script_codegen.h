// The syntax tree of a source to action records: one flat list in which
// branches, function bodies and try blocks end at offset markers, with one
// constant pool at its start.
#pragma once

#include <cstdint>
#include <vector>

#include <marblewick/swf/actions/action_record.h>
#include <marblewick/swf/script/script_compiler.h>
#include "swf/script/script_syntax.h"

namespace marblewick::script {

// The actions of a program for a movie of the version; problems (a
// construct the version cannot carry, 'break' outside a loop, ...) are added
// to problems, and the list is then not to be used.
TSWFActionList Generate(const Program& program, uint8_t version, std::vector<CompileProblem>& problems);

}  // namespace marblewick::script
