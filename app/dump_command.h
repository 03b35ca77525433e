// `marblewick dump`: what the library reads in an SWF file.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "app/json_text.h"

namespace marblewick {

// Exit codes of dump: every record read cleanly; the file could not be read
// at all (signature, header or compressed stream); the file was walked but
// some records or the header fields were malformed, as the report says.
enum DumpResult { dumpClean = 0, dumpFatal = 1, dumpWithProblems = 2 };

// The report of a file's bytes; detailed lists every shape record. Throws
// FormatError when the file cannot be read at all.
Json DumpSwf(std::span<const uint8_t> file, bool detailed, bool& hadProblems);

int RunDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace marblewick
