// `build` on any text: a document it cannot take is refused with an error;
// a movie it writes reads through to its end. The same text read a tag at a
// time builds the same movie, or fails too (perhaps at another place), or
// asks for the whole document.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>

#include "app/build_command.h"
#include "app/dump_command.h"
#include "app/field_visitor.h"
#include "app/json_document_reader.h"
#include "fuzz_support.h"
#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>

namespace {

// The movie built from the text read a tag at a time; nullopt when refused.
// Sets whole when the reader asked for the whole document.
std::optional<std::vector<uint8_t>> BuiltATagAtATime(const uint8_t* data, size_t size, bool& whole) {
    marblewick::MemoryStream text(std::vector<uint8_t>(data, data + size));
    try {
        marblewick::JsonTextDocument document(text, marblewick::kMaxDocumentDepth);
        return marblewick::BuildSwf(document);
    } catch (const marblewick::WholeDocumentNeeded&) {
        whole = true;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool whole = false;
    const std::optional<std::vector<uint8_t>> streamed = BuiltATagAtATime(data, size, whole);
    const marblewick::Json document = marblewick::Json::parse(data, data + size, nullptr, false);
    if (document.is_discarded()) {
        marblewick::fuzz::Require(!streamed, "a text that is no JSON built a movie read a tag at a time");
        return 0;
    }
    std::vector<uint8_t> movie;
    try {
        movie = marblewick::BuildSwf(document);
    } catch (const std::exception&) {
        // Refused: by the fields' checks (FieldError), or by the library's
        // own checks of what it writes.
        marblewick::fuzz::Require(!streamed, "a document refused whole built a movie read a tag at a time");
        return 0;
    }
    marblewick::fuzz::Require(whole || (streamed && *streamed == movie),
                              "the document read a tag at a time built another movie, or none");
    bool problems = true;
    try {
        marblewick::DumpSwf(movie, true, problems);
    } catch (const marblewick::FormatError& error) {
        marblewick::fuzz::Require(false, error.what());
    }
    return 0;
}
