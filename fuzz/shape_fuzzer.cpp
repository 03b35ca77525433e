// Shape records: the first byte chooses the fill and line index widths and
// whether colours carry alpha; the rest is the records.
#include <cstddef>
#include <cstdint>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>
#include <marblewick/swf/tags/shape_records.h>

using namespace marblewick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    ReadView view({data + 1, size - 1});
    TBitsEngine engine(view);
    TSWFShapeRecords records;
    try {
        ReadShapeRecords(engine, records, data[0] & 7, (data[0] >> 3) & 7, (data[0] & 0x40) != 0);
    } catch (const FormatError&) {
    }
    return 0;
}
