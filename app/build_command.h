// `marblewick build`: a movie from the JSON document `marblewick dump --json`
// prints.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "app/json_document_reader.h"
#include "app/json_text.h"

namespace marblewick {

// How deep a document may nest: a movie's description needs a dozen levels
// (a sprite's clip actions and their scripts among them).
constexpr int kMaxDocumentDepth = 64;

// The document in text (UTF-8 JSON); throws FieldError for text that is not
// JSON or that nests deeper than kMaxDocumentDepth.
Json ParseDocument(std::span<const uint8_t> text);

// The movie's file bytes from a document; throws FieldError naming the path
// of the first value it cannot take.
std::vector<uint8_t> BuildSwf(const Json& document);
// The same from a document given a tag at a time: only the tag being built
// is held, besides the movie.
std::vector<uint8_t> BuildSwf(BuildDocument& document);
// The same into a stream (which must seek, for a file length given as stored).
void BuildSwf(BuildDocument& document, ByteStream& out);

int RunBuild(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace marblewick
