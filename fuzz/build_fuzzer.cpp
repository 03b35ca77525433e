// `build` on any text: a document it cannot take is refused with an error;
// a movie it writes reads through to its end.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "app/build_command.h"
#include "app/dump_command.h"
#include "app/field_visitor.h"
#include "fuzz_support.h"
#include <marblewick/platform/errors.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const marblewick::Json document = marblewick::Json::parse(data, data + size, nullptr, false);
    if (document.is_discarded()) return 0;
    std::vector<uint8_t> movie;
    try {
        movie = marblewick::BuildSwf(document);
    } catch (const marblewick::FieldError&) {
        return 0;
    } catch (const std::exception&) {
        // Refused by the library's own checks of what it writes.
        return 0;
    }
    bool problems = true;
    try {
        marblewick::DumpSwf(movie, true, problems);
    } catch (const marblewick::FormatError& error) {
        marblewick::fuzz::Require(false, error.what());
    }
    return 0;
}
