/*
 * Compares SWF records with what this library's own reader and writer make of them. Each check
 * builds a fresh tag object for the code, tells a sound stream block whether its data is MP3, and
 * reads the body into it. The object is then written out again, described as JSON to set beside a
 * document's entry, or dropped once the read has shown its error. No tag state is kept between
 * calls.
 */
#include "app/record_fields.h"

#include <set>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>
#include <marblewick/swf/tags/sound_tags.h>
#include <marblewick/swf/tags/tag_factory.h>

namespace marblewick {

std::vector<uint8_t> WrittenBody(TSWFObject& tag, uint8_t version) {
    MemoryStream scratch;
    TBitsEngine engine(scratch, version);
    tag.WriteTag(engine);
    const std::vector<uint8_t>& bytes = scratch.Bytes();
    // The low six bits of a record's first byte are its length, and 0x3F there means that a
    // four-byte length follows the two-byte header. So a first byte of 0x05 drops 2 bytes and 0xBF
    // drops 6.
    const size_t header = (bytes[0] & 0x3F) == 0x3F ? 6 : 2;
    return {bytes.begin() + static_cast<std::ptrdiff_t>(header), bytes.end()};
}

std::optional<std::vector<uint8_t>> RewrittenBody(uint16_t code, uint8_t version, bool streamIsMP3,
                                                  std::span<const uint8_t> body) {
    std::unique_ptr<TSWFObject> tag = CreateTagForReading(code);
    if (!tag) return std::nullopt;
    // A stream block's own body does not name its codec, so this must be set before the read.
    if (auto* block = dynamic_cast<TSWFSoundStreamBlock*>(tag.get())) block->IsMP3 = streamIsMP3;
    try {
        ReadTagBody(*tag, body, version);
        FieldWalker walker(version);
        tag->Fields(walker);
        if (walker.LossySeen) return std::nullopt;
        return WrittenBody(*tag, version);
    } catch (const Error&) {
    }
    return std::nullopt;
}

std::optional<std::string> ReadBackError(uint16_t code, uint8_t version, bool streamIsMP3,
                                         std::span<const uint8_t> body) {
    std::unique_ptr<TSWFObject> tag = CreateTagForReading(code);
    // An empty result here means that the code has no tag class, not that the body was read.
    if (!tag) return std::nullopt;
    if (auto* block = dynamic_cast<TSWFSoundStreamBlock*>(tag.get())) block->IsMP3 = streamIsMP3;
    try {
        ReadTagBody(*tag, body, version);
    } catch (const FormatError& error) {
        return error.what();
    }
    return std::nullopt;
}

bool IsRecordKey(const std::string& key) {
    static const std::set<std::string> keys = {"Offset", "TagID", "TagName", "BodySize", "HeaderSize",
                                               "Body", "Error", "UnreadBytes"};
    return keys.count(key) != 0;
}

bool FieldsDescribeBody(const Json& fields, uint16_t code, uint8_t version, bool streamIsMP3,
                        std::span<const uint8_t> body) {
    std::unique_ptr<TSWFObject> tag = CreateTagForReading(code);
    if (!tag) return false;
    if (auto* block = dynamic_cast<TSWFSoundStreamBlock*>(tag.get())) block->IsMP3 = streamIsMP3;
    Json described = Json::object();
    try {
        ReadTagBody(*tag, body, version);
        JsonDescriber describer(described, nullptr, version);
        tag->Fields(describer);
    } catch (const FormatError&) {
        return false;
    }
    Json given = Json::object();
    for (const auto& [key, value] : fields.items()) {
        // Everything but the record keys is copied, so one added, missing or changed field makes
        // the comparison false.
        if (!IsRecordKey(key)) given[key] = value;
    }
    return given == described;
}

}  // namespace marblewick
