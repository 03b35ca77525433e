// The whole-file reader behind `dump`, FWS and CWS, with every tag reader and
// describer: any input gives a report or a FormatError. A report without
// problems builds back (`build`) to a movie that reports the same.
#include <cstddef>
#include <cstdint>

#include <exception>

#include "app/build_command.h"
#include "app/dump_command.h"
#include "fuzz_support.h"
#include <marblewick/platform/errors.h>

namespace {

class NullSink : public marblewick::DumpSink {
public:
    void Header(const marblewick::Json&) override {}
    // Every long list is described, as a writer would.
    void Tag(const marblewick::Json& tag, const marblewick::LazyLists& lists) override { lists.Expand(tag); }
    void Finish(const marblewick::Json&, const marblewick::Json&, const marblewick::Json&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    marblewick::ReadView view({data, size});
    NullSink sink;
    try {
        marblewick::DumpSwf(view, true, sink);
    } catch (const marblewick::FormatError&) {
    }
    bool problems = true;
    marblewick::Json report;
    try {
        report = marblewick::DumpSwf(std::span<const uint8_t>(data, size), true, problems);
    } catch (const marblewick::FormatError&) {
        return 0;
    }
    if (problems) return 0;
    std::vector<uint8_t> rebuilt;
    try {
        rebuilt = marblewick::BuildSwf(report);
    } catch (const std::exception& error) {
        marblewick::fuzz::Require(false, error.what());
    }
    bool again = true;
    const marblewick::Json second = marblewick::DumpSwf(rebuilt, true, again);
    marblewick::fuzz::Require(!again, "the rebuilt movie reports problems");
    marblewick::fuzz::RequireSame(report, second, "the rebuilt movie's report");
    return 0;
}
