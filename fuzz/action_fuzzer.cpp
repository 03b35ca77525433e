// The action list reader, parsed with its label pass. A list that reads
// cleanly is written again and must read back to the same actions (their
// body lengths aside: a WaitForFrame2 read without its skip count is written
// with it), and writing that again must give the same bytes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "app/action_fields.h"
#include "fuzz_support.h"
#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>
#include <marblewick/swf/actions/offset_marker.h>
#include <marblewick/swf/tags/do_action.h>

using namespace marblewick;


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> body(data, size);
    // Raw: the body as one block of bytes, written back as it was.
    TSWFDoAction raw;
    try {
        ReadTagBody(raw, body);
    } catch (const FormatError&) {
    }

    TSWFDoAction parsed;
    parsed.ParseActions = true;
    try {
        ReadTagBody(parsed, body);
    } catch (const FormatError&) {
        return 0;
    }
    const Json first = DescribeActions(parsed.Actions(), 6);
    MemoryStream written;
    TBitsEngine engine(written);
    try {
        WriteActionList(engine, parsed.Actions());
    } catch (const ValueError&) {
        return 0;
    }
    engine.WriteByte(0);
    TSWFDoAction again;
    again.ParseActions = true;
    try {
        ReadTagBody(again, written.View());
    } catch (const FormatError&) {
        fuzz::Require(false, "an action list the library wrote does not read back");
    }
    fuzz::RequireSame(fuzz::WithoutBodyLengths(first), fuzz::WithoutBodyLengths(DescribeActions(again.Actions(), 6)),
                      "an action list written again reads back otherwise");
    MemoryStream rewritten;
    TBitsEngine rewriter(rewritten);
    WriteActionList(rewriter, again.Actions());
    rewriter.WriteByte(0);
    fuzz::Require(rewritten.Bytes() == written.Bytes(), "what the library wrote does not write back the same");
    return 0;
}
