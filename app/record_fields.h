// What dump and build ask of a record as a whole: the body the writer
// gives for it, and whether a document's fields are what a body holds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/field_visitor.h"
#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

// The body bytes the writer gives for a tag object.
std::vector<uint8_t> WrittenBody(TSWFObject& tag, uint8_t version);

// The body the writer gives for a record read from body, with the settings
// a description leaves (streamIsMP3: the record follows an MP3 stream
// head); nothing when the body does not read, or holds a text that would
// not build back from what dump shows. Equal to body when the fields dump
// shows are all the body holds (no bytes are left unread), encoded as this
// writer would.
std::optional<std::vector<uint8_t>> RewrittenBody(uint16_t code, uint8_t version, bool streamIsMP3,
                                                  std::span<const uint8_t> body);

// Why a body of the code would not read back, or nothing when it reads.
std::optional<std::string> ReadBackError(uint16_t code, uint8_t version, bool streamIsMP3,
                                         std::span<const uint8_t> body);

// Whether key is one of a tag entry's record keys, which say where and how
// the record is stored rather than what the tag holds.
bool IsRecordKey(const std::string& key);

// Whether fields (a tag entry of a document) are what dump shows for a
// record read from body: the record's own keys aside (Offset, TagID, Body,
// ...), the same fields with the same values.
bool FieldsDescribeBody(const Json& fields, uint16_t code, uint8_t version, bool streamIsMP3,
                        std::span<const uint8_t> body);

}  // namespace marblewick
