// Every tag reader through the tag factory. The first byte is the tag code
// (one the factory has no class for ends the run), the second chooses the
// file version; the rest is the body. A body that reads
// cleanly is written again (unless the writer refuses it as unwritable) and
// must read back to the same fields (fonts apart, whose glyphs the writer
// may normalise); and writing what was read back must give the same bytes
// again. Every tag read also goes through the asset extractor, which either
// gives files or refuses the tag with FormatError.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "app/tag_fields.h"
#include "fuzz_support.h"
#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>
#include <marblewick/swf/extract/asset_extractor.h>
#include <marblewick/swf/tags/tag_factory.h>

using namespace marblewick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint16_t code = data[0];
    auto tag = CreateTagForReading(code);
    if (!tag) return 0;
    const uint8_t version = static_cast<uint8_t>(1 + data[1] % 10);
    const std::span<const uint8_t> body(data + 2, size - 2);
    try {
        ReadTagBody(*tag, body, version);
    } catch (const FormatError&) {
        return 0;
    }
    try {
        AssetExtractor extractor;
        extractor.Version = version;
        extractor.Extract(*tag);
        extractor.Finish();
    } catch (const FormatError&) {
    } catch (const ValueError&) {
    }
    const DescribeOptions options{version, true};
    Json first;
    DescribeTagFields(*tag, first, options);

    MemoryStream written;
    TBitsEngine engine(written, version);
    try {
        tag->WriteBody(engine);
    } catch (const ValueError&) {
        return 0;  // refused as unwritable: nothing written that no reader can read
    }
    auto again = CreateTagForReading(code);
    try {
        ReadTagBody(*again, written.View(), version);
    } catch (const FormatError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        fuzz::Require(false, "a body the library wrote does not read back");
    }
    Json second;
    DescribeTagFields(*again, second, options);
    if (code != tagDefineFont && code != tagDefineFont2) {
        fuzz::RequireSame(fuzz::WithoutBodyLengths(first),
                          fuzz::WithoutBodyLengths(second), "a body written again reads back to other fields");
    }
    MemoryStream rewritten;
    TBitsEngine rewriter(rewritten, version);
    again->WriteBody(rewriter);
    if (rewritten.Bytes() != written.Bytes()) {
        Json third;
        DescribeTagFields(*again, third, options);
        fuzz::RequireSame(second, third, "what the library wrote does not write back the same");
        for (const auto* bytes : {&written.Bytes(), &rewritten.Bytes()}) {
            for (uint8_t b : *bytes) std::fprintf(stderr, "%02X ", b);
            std::fprintf(stderr, "\n");
        }
        fuzz::Require(false, "what the library wrote does not write back the same");
    }
    return 0;
}
