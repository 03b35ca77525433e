// The whole-file reader behind `dump`, FWS and CWS, with every tag reader and
// describer: any input gives a report or a FormatError.
#include <cstddef>
#include <cstdint>

#include "app/dump_command.h"
#include "platform/errors.h"

namespace {

class NullSink : public marblewick::DumpSink {
public:
    void Header(const marblewick::Json&) override {}
    // Every long list is described, as a writer would.
    void Tag(const marblewick::Json& tag, const marblewick::LazyLists& lists) override { lists.Expand(tag); }
    void Finish(const marblewick::Json&, const marblewick::Json&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    marblewick::ReadView view({data, size});
    NullSink sink;
    try {
        marblewick::DumpSwf(view, true, sink);
    } catch (const marblewick::FormatError&) {
    }
    return 0;
}
