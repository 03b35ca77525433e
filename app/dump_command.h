// `marblewick dump`: what the library reads in an SWF file.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "app/json_text.h"
#include <marblewick/platform/byte_stream.h>

namespace marblewick {

// Exit codes of dump: every record read cleanly; the file could not be read
// at all (signature, header or compressed stream); the file was walked but
// some records or the header fields were malformed, as the report says.
enum DumpResult { dumpClean = 0, dumpFatal = 1, dumpWithProblems = 2 };

// Where a dump goes, piece by piece as the file is read: the header fields,
// then each record, then the notes and errors.
class DumpSink {
public:
    virtual ~DumpSink() = default;
    virtual void Header(const Json& fields) = 0;
    // tag may hold stand-ins for long lists, resolved through lists.
    virtual void Tag(const Json& tag, const LazyLists& lists) = 0;
    // ending holds what the records leave to say for the file to be built
    // back as it is (NoEndTag, AfterEnd, FileLengthAsStored); often nothing.
    virtual void Finish(const Json& ending, const Json& notes, const Json& errors) = 0;
};

// Dumps the file record by record into sink, holding one record at a time;
// detailed lists every shape record. Returns dumpClean, dumpWithProblems, or
// dumpFatal when the compressed data turns out corrupt or cut short on the
// way (the sink is finished with the error). Throws FormatError when not
// even the header can be read.
DumpResult DumpSwf(ByteStream& file, bool detailed, DumpSink& sink);

// The whole report as one document, for files small enough to hold it.
// Throws FormatError when the file cannot be read at all.
Json DumpSwf(std::span<const uint8_t> file, bool detailed, bool& hadProblems);

int RunDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace marblewick
