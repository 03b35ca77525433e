// The fields of the tags and records, described once for dump and build
// through FieldVisitor.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/field_visitor.h"
#include <marblewick/swf/actions/action_record.h>
#include <marblewick/swf/core/geometry_records.h>
#include <marblewick/swf/tags/shape_records.h>
#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

struct FieldOptions {
    uint8_t Version = 0;  // of the file: decides how text is stored
};

// How a text field's bytes show as JSON text. Tags hold text as UTF-8: a
// reader converts the Windows-1252 of files below version 6; from version 6
// a tag holds the bytes stored, which other tools did not always write as
// UTF-8.
enum class TextCoding {
    Ansi,        // Windows-1252
    Utf8,        // UTF-8
    Utf8OrAnsi,  // UTF-8 where the bytes decode as such, else Windows-1252; written as UTF-8
    Html,        // as Utf8OrAnsi, written in the code page where that reads back the same
};

// A text field: dump shows the bytes as text, and notes Lossy() when the
// text would not write back to the same bytes; build writes the text's bytes.
void CodedText(FieldVisitor& v, const char* name, std::string& bytes, TextCoding coding);
void CodedTexts(FieldVisitor& v, const char* name, std::vector<std::string>& texts, TextCoding coding);
// The coding of text in a tag read from a file of the version.
TextCoding StoredCoding(uint8_t version);
// A text field of a tag read from a file of the version.
void StoredText(FieldVisitor& v, const char* name, std::string& text, uint8_t version);

void VisitRect(FieldVisitor& v, TSWFRect& rect);
void VisitRGB(FieldVisitor& v, TSWFRGB& color);
void VisitRGBA(FieldVisitor& v, TSWFRGBA& color);
void VisitMatrix(FieldVisitor& v, TSWFMatrix& matrix);
void VisitFillStyles(FieldVisitor& v, const char* name, TSWFFillStyles& styles);
void VisitLineStyles(FieldVisitor& v, const char* name, TSWFLineStyles& styles);
void VisitShapeRecord(FieldVisitor& v, TSWFShapeRecord& record);
void VisitShapeRecords(FieldVisitor& v, const char* name, TSWFShapeRecords& records);

// The actions of a script; build leaves out the labels read from a file.
void VisitActions(FieldVisitor& v, const char* name, TSWFActionList& actions, uint8_t version);

// A tag's code as TagID and TagName: dump shows both; build takes either,
// and both must agree.
void VisitTagCode(FieldVisitor& v, uint16_t& code);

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

// Whether key is one of a tag entry's record keys, which say where and how
// the record is stored rather than what the tag holds.
bool IsRecordKey(const std::string& key);

// Whether fields (a tag entry of a document) are what dump shows for a
// record read from body: the record's own keys aside (Offset, TagID, Body,
// ...), the same fields with the same values.
bool FieldsDescribeBody(const Json& fields, uint16_t code, uint8_t version, bool streamIsMP3,
                        std::span<const uint8_t> body);

// The fields of a tag; false for a class this library does not read.
bool VisitTagFields(FieldVisitor& v, TSWFObject& tag, const FieldOptions& options);

}  // namespace marblewick
