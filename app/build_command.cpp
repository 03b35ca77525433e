#include "app/command_line.h"
#include "app/build_command.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "app/field_visitor.h"
#include "app/record_fields.h"
#include <marblewick/platform/errors.h>
#include <marblewick/platform/file_stream.h>
#include <marblewick/swf/core/bits_engine.h>
#include <marblewick/swf/core/swf_header.h>
#include <marblewick/swf/tags/sound_tags.h>
#include <marblewick/swf/tags/tag_factory.h>

namespace marblewick {
namespace {

constexpr const char* kBuildHelp =
    "usage: marblewick build INPUT.json --output OUT.swf\n"
    "\n"
    "Writes the movie a JSON document describes. The document has the shape that\n"
    "`marblewick dump --json` prints, so a dumped movie builds back byte for byte\n"
    "(a compressed one to the same header and inflated body), and can be edited\n"
    "in between.\n"
    "\n"
    "The document: Signature (\"FWS\", or \"CWS\" to compress with zlib, \"ZWS\" with\n"
    "LZMA), Version, FrameSize\n"
    "(twips), FrameRate and Tags. Each tag names its kind by TagID or TagName and\n"
    "gives its fields by the names dump shows; a tag this library does not read is\n"
    "given as its Body (base64). End is written after the tags, unless NoEndTag\n"
    "is true; AfterEnd (base64) gives bytes to write after it.\n"
    "\n"
    "Values the writer computes may be left out: FileLength (written as given\n"
    "when FileLengthAsStored is true, as dump says of a file whose header\n"
    "disagrees with its data), Offset, BodySize,\n"
    "BodyLength, bit counts and flags that follow from other fields, sizes of\n"
    "bytes (DataSize). Where one is given it must agree with what is written.\n"
    "FrameCount left out counts the ShowFrame tags; given, it is written as it\n"
    "stands. Actions are named by ActionCode or ActionName. A branch or block\n"
    "target can be given as a label instead of a number: an entry {\"LabelName\":\n"
    "NAME} marks a place in the list, and Label (TryLabel, CatchLabel and\n"
    "FinallyLabel for Try) names it.\n"
    "\n"
    "Example, a red background and a script that counts to 2:\n"
    "\n"
    "  {\"Signature\": \"FWS\", \"Version\": 6, \"FrameRate\": 12,\n"
    "   \"FrameSize\": {\"Xmin\": 0, \"Xmax\": 8000, \"Ymin\": 0, \"Ymax\": 6000},\n"
    "   \"Tags\": [\n"
    "    {\"TagName\": \"SetBackgroundColor\", \"Color\": {\"R\": 255, \"G\": 0, \"B\": 0}},\n"
    "    {\"TagName\": \"DoAction\", \"Actions\": [\n"
    "      {\"ActionName\": \"Push\", \"Values\": [{\"ValueType\": 7, \"Value\": 0}]},\n"
    "      {\"LabelName\": \"loop\"},\n"
    "      {\"ActionName\": \"PushDuplicate\"}, {\"ActionName\": \"Trace\"},\n"
    "      {\"ActionName\": \"Increment\"}, {\"ActionName\": \"PushDuplicate\"},\n"
    "      {\"ActionName\": \"Push\", \"Values\": [{\"ValueType\": 7, \"Value\": 3}]},\n"
    "      {\"ActionName\": \"Less2\"}, {\"ActionName\": \"If\", \"Label\": \"loop\"}]},\n"
    "    {\"TagName\": \"ShowFrame\"}]}\n"
    "\n"
    "Every member must be one the record has: a misspelt or misplaced one is\n"
    "refused with its place. What dump shows beside the fields is accepted and\n"
    "left aside: File, Notes and Errors of the document; Error and UnreadBytes of\n"
    "a record; ImageFormat, Width, Height and Components of a JPEG; a label\n"
    "field's ...Error. A record is written only if it reads back: a bitmap whose\n"
    "data does not inflate to its pixels, or of more than 16,777,215 pixels, is\n"
    "refused.\n"
    "\n"
    "INPUT must be a regular file, and a document may nest at most 64 levels deep\n"
    "(a movie's description needs about a dozen). The document is read a tag at\n"
    "a time: memory is the movie's body and the tag being built (about 8 times\n"
    "the tag's text), whatever the size of the document. A document that is not\n"
    "JSON, or gives a member twice, is read whole to say what is wrong with it;\n"
    "past what the machine has, build says so and writes nothing.\n"
    "OUT.swf must be a regular file or a new one: a folder, a device or a named\n"
    "pipe is refused.\n"
    "\n"
    "Exit codes: 0 written; 1 the document could not be read or built: the error\n"
    "names the place in the document (Tags[3].Actions[1].ValueType) and what is\n"
    "wrong, and no file is written (an older one stays as it was).\n";

// Whether a tag entry gives fields besides its Body.
bool GivesFields(const Json& entry) {
    for (const auto& [key, value] : entry.items()) {
        if (!IsRecordKey(key)) return true;
    }
    return false;
}

// One entry of the document's Tags, from what it gives to where it went.
struct BuildEntry {
    const Json* Given = nullptr;  // the entry in the document
    uint16_t Code = 0;
    // The tag from the fields given, or a raw tag for a body given alone;
    // none for End, which is written after the tags.
    std::unique_ptr<TSWFObject> Tag;
    // The body given besides the fields: written while the fields say the same.
    std::optional<std::vector<uint8_t>> Body;
    // The checks of the fields, which count when the fields are written.
    std::unique_ptr<JsonBuilder> Checks;
    // The form of the record header given (2 or 6); 0: the one a writer takes.
    int64_t HeaderSize = 0;
    // Where the record went within the body, and its body's size, once written.
    int64_t Offset = 0;
    int64_t BodySize = 0;
};

// The header fields of the document, but for the frame count (counted once
// the tags are written unless given) and the file length (computed).
SwfHeader HeaderFields(JsonBuilder& v, const std::string& signature, uint8_t version) {
    SwfHeader header;
    header.Signature = {signature[0], signature[1], signature[2]};
    header.Version = version;
    TSWFRect frame;
    v.Object("FrameSize", [&](FieldVisitor& r) { VisitRect(r, frame); });
    header.FrameSize = frame.ToRec();
    // The rectangle's fields hold 31 bits at most, sign included.
    const std::pair<const char*, int32_t> sides[] = {
        {"Xmin", frame.Xmin}, {"Xmax", frame.Xmax}, {"Ymin", frame.Ymin}, {"Ymax", frame.Ymax}};
    for (const auto& [name, side] : sides) {
        if (!FitsSignedBits(side, 31)) {
            throw FieldError(std::string("FrameSize.") + name,
                             std::to_string(side) + " twips; a movie's frame rectangle holds -1073741824 up to 1073741823");
        }
    }
    // The width of the rectangle's fields, when wider than a writer takes.
    if (v.Present("FrameSizeBits", false)) {
        int64_t bits = 0;
        v.Integer("FrameSizeBits", bits, 0, 31);
        header.FrameSizeBits = static_cast<uint8_t>(bits);
        for (const int32_t side : {frame.Xmin, frame.Xmax, frame.Ymin, frame.Ymax}) {
            if (!FitsSignedBits(side, static_cast<int>(bits))) {
                throw FieldError("FrameSizeBits", std::to_string(bits) + " bits cannot hold " + std::to_string(side));
            }
        }
    }
    double rate = 0;
    v.Real("FrameRate", rate);
    if (rate < 0 || rate >= 256) throw FieldError("FrameRate", "0 up to 256 expected");
    header.FrameRate = FloatToFixed8(static_cast<float>(rate));
    return header;
}

// The record's envelope and its tag, from one entry of Tags: its code,
// the values written for it that the entry may give (Offset, BodySize), the
// form of its header, and its body or fields.
void TakeEntry(JsonBuilder& v, BuildEntry& entry, bool last, const std::function<int64_t()>& offset) {
    RecordEnvelope envelope;
    envelope.Offset = offset;
    envelope.BodySize = [&entry] { return entry.BodySize; };
    EnvelopeFields(v, envelope);
    entry.Code = envelope.Code;
    entry.HeaderSize = envelope.HeaderSize;
    if (entry.Code == tagEnd) {
        if (!last) throw FieldError("TagID", "End comes last, and is written after the tags");
        // Its header form and a body, where another writer gave it some.
        if (v.Present("Body", false)) v.Bytes("Body", entry.Body.emplace());
        return;
    }
    if (v.Present("Body", false)) v.Bytes("Body", entry.Body.emplace());
    // Fields make the tag where this library reads the code; a body alone,
    // or a body of a code it does not read, makes a raw tag.
    if (!entry.Body || GivesFields(*entry.Given)) entry.Tag = CreateTagForReading(entry.Code);
    if (!entry.Tag) {
        if (!entry.Body) {
            throw FieldError("Body", "missing: tag " + std::to_string(entry.Code) + " (" + TagCodeName(entry.Code) +
                                         ") is built from its Body only");
        }
        auto raw = std::make_unique<TSWFRawTag>(entry.Code);
        raw->Body = std::move(*entry.Body);
        entry.Body.reset();
        entry.Tag = std::move(raw);
        return;
    }
    entry.Checks = std::make_unique<JsonBuilder>(v.Alongside());
    entry.Tag->Fields(*entry.Checks);
}

// The body bytes of an entry's record: a raw tag's body; the body given,
// while the fields given are its fields; else the fields, as this library
// writes them (their checks then count).
std::vector<uint8_t> EntryBody(BuildEntry& entry, uint8_t version, JsonBuilder& header) {
    if (auto* raw = dynamic_cast<TSWFRawTag*>(entry.Tag.get())) return raw->Body;
    const auto* block = dynamic_cast<const TSWFSoundStreamBlock*>(entry.Tag.get());
    if (entry.Body && FieldsDescribeBody(*entry.Given, entry.Code, version, block && block->IsMP3, *entry.Body)) {
        return *entry.Body;
    }
    std::vector<uint8_t> written = WrittenBody(*entry.Tag, version);
    // Nothing is written that the readers refuse (a bitmap whose data
    // inflates to more than its pixels, say): the writer checks what it can
    // without inflating, the reader the rest.
    if (const auto reason = ReadBackError(entry.Code, version, block && block->IsMP3, written)) {
        throw ValueError(entry.Tag->Subject() + ": as written, the record would not read back: " + *reason);
    }
    header.Adopt(*entry.Checks);
    return written;
}

// Writes the record of an entry taken from the document (End aside).
void WriteEntry(BuildEntry& entry, size_t index, uint8_t version, JsonBuilder& checks, TBitsEngine& engine) {
    try {
        const std::vector<uint8_t> written = EntryBody(entry, version, checks);
        const bool isLong = entry.HeaderSize ? entry.HeaderSize == 6 : TakesLongHeader(entry.Code, written.size());
        WriteRecordHeader(engine, entry.Code, static_cast<uint32_t>(written.size()), isLong);
        engine.Stream.Write(written.data(), written.size());
        entry.BodySize = static_cast<int64_t>(written.size());
    } catch (const FieldError&) {
        throw;
    } catch (const Error& error) {
        throw FieldError("Tags[" + std::to_string(index) + "]", error.what());
    }
}

// Writes End as the document gives it (its last entry), else in the short form.
void WriteEnd(BuildEntry* given, TBitsEngine& engine) {
    const std::vector<uint8_t> none;
    const std::vector<uint8_t>& body = given && given->Body ? *given->Body : none;
    const bool isLong = given && given->HeaderSize ? given->HeaderSize == 6 : TakesLongHeader(tagEnd, body.size());
    WriteRecordHeader(engine, tagEnd, static_cast<uint32_t>(body.size()), isLong);
    engine.Stream.Write(body.data(), body.size());
    if (given) given->BodySize = static_cast<int64_t>(body.size());
}

}  // namespace

namespace {

// How deep the document's arrays and objects nest, read from its text
// before any parsing: a walk of the bytes, outside strings.
size_t NestingDepth(std::span<const uint8_t> text) {
    size_t depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

Json ParseDocument(std::span<const uint8_t> text) {
    // Every walk of the document (the build, the copies it makes, the
    // comparisons with what dump shows) goes as deep as the document does.
    // Counted ahead: the parser's own hook for this costs time in the square
    // of a list's length.
    if (NestingDepth(text) > kMaxDocumentDepth) {
        throw FieldError("(document)", "nested deeper than " + std::to_string(kMaxDocumentDepth) +
                                           " levels, more than any movie's description needs");
    }
    // No JSON text holds a zero byte (strings escape it), and the parser
    // would take one for the end of the text, ignoring what follows.
    if (const auto zero = std::find(text.begin(), text.end(), uint8_t{0}); zero != text.end()) {
        throw FieldError("(document)", "not JSON: a zero byte at byte " + std::to_string(zero - text.begin()));
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) {
        // The parser's own words, without its "[json.exception.…] " tag.
        std::string reason = error.what();
        if (const size_t tag = reason.find("] "); reason.rfind("[json.exception.", 0) == 0 && tag != std::string::npos) {
            reason.erase(0, tag + 2);
        }
        // A number too large for a double is named without its place: find
        // it in the text.
        const size_t open = reason.find("parsing '");
        if (reason.rfind("number overflow", 0) == 0 && open != std::string::npos) {
            const std::string number = reason.substr(open + 9, reason.find('\'', open + 9) - open - 9);
            const std::string_view whole(reinterpret_cast<const char*>(text.data()), text.size());
            if (const size_t at = whole.find(number); !number.empty() && at != std::string_view::npos) {
                const size_t line = 1 + std::count(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(at), '\n');
                const size_t lineStart = whole.rfind('\n', at);
                const size_t column = at - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
                reason = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason +
                         " (a number past what a double holds)";
            }
        }
        throw FieldError("(document)", "not JSON: " + reason);
    }
}

std::vector<uint8_t> BuildSwf(const Json& document) {
    WholeJsonDocument whole(document);
    return BuildSwf(whole);
}

std::vector<uint8_t> BuildSwf(BuildDocument& source) {
    MemoryStream file;
    BuildSwf(source, file);
    return file.Bytes();
}

void BuildSwf(BuildDocument& source, ByteStream& out) {
    const Json& document = source.Members();
    if (!document.is_object()) throw FieldError("(document)", "an object expected");
    // The version first: it decides how every text of the document is stored.
    JsonBuilder opening(document, "", kFirstUtf8Version);
    std::string signature;
    opening.Text("Signature", signature);
    if (signature != "FWS" && signature != "CWS" && signature != "ZWS") {
        throw FieldError("Signature", "FWS, CWS or ZWS expected");
    }
    uint8_t version = 0;
    Field(opening, "Version", version);

    JsonBuilder fields = opening.Alongside(version);
    SwfHeader header = HeaderFields(fields, signature, version);
    // Computed by the writer: checked with the others once written; or, for
    // a file whose header said otherwise than its data, written as given.
    bool lengthAsStored = false;
    if (fields.Present("FileLengthAsStored", false)) Field(fields, "FileLengthAsStored", lengthAsStored);
    uint32_t storedLength = 0;
    if (lengthAsStored) {
        Field(fields, "FileLength", storedLength);
    } else {
        fields.Derived("FileLength", [&header] { return int64_t{header.FileLength}; });
    }
    // How the records end: with End unless the document says not, then the
    // bytes it gives after End.
    bool noEndTag = false;
    if (fields.Present("NoEndTag", false)) Field(fields, "NoEndTag", noEndTag);
    std::vector<uint8_t> afterEnd;
    if (fields.Present("AfterEnd", false)) fields.Bytes("AfterEnd", afterEnd);
    if (noEndTag && !afterEnd.empty()) throw FieldError("AfterEnd", "bytes after an End tag, but NoEndTag says there is none");
    // The frames the ShowFrame tags make, unless the document says: other
    // writers store other counts (0 among them), which players take as
    // they stand, so a count given is written as given.
    std::optional<uint16_t> frameCount;
    if (fields.Present("FrameCount", false)) Field(fields, "FrameCount", frameCount.emplace());

    fields.ListApart("Tags");
    fields.RefuseUnknown();

    // Room set aside is only taken as it is written: the body grows without
    // copies.
    MemoryStream body;
    try {
        body.Reserve(source.BodyRoom());
    } catch (const std::exception&) {
        // (no room to set aside: the body grows as it goes)
    }
    TBitsEngine engine(body, version);
    size_t frames = 0;
    bool endGiven = false;
    std::vector<FieldError> failed;
    const int64_t headerSize = static_cast<int64_t>(kSwfOpeningSize + SwfHeaderRestSize(header));
    // The tags one at a time, each taken from the document, written, and
    // checked against what the document says of it (where it went, its
    // size) before the next is read; End is written after them.
    bool last = false;
    size_t index = 0;
    for (const Json* given = source.NextTag(last); given; given = source.NextTag(last), ++index) {
        BuildEntry entry;
        entry.Given = given;
        JsonBuilder checks = fields.Alongside();
        checks.ListEntry("Tags", *given, index, [&](FieldVisitor& v, size_t) {
            TakeEntry(dynamic_cast<JsonBuilder&>(v), entry, last, [&entry, headerSize] { return headerSize + entry.Offset; });
        });
        entry.Offset = static_cast<int64_t>(body.Size());
        if (entry.Code == tagEnd) {
            if (noEndTag) throw FieldError("NoEndTag", "the Tags end with End");
            WriteEnd(&entry, engine);
            endGiven = true;
        } else {
            frames += entry.Code == tagShowFrame;
            WriteEntry(entry, index, version, checks, engine);
        }
        checks.RunChecks(failed);
    }
    if (!noEndTag && !endGiven) WriteEnd(nullptr, engine);
    body.Write(afterEnd.data(), afterEnd.size());
    // The count of a header holds 16 bits; more frames would be counted
    // wrong by every player.
    if (!frameCount && frames > UINT16_MAX) {
        throw FieldError("Tags", std::to_string(frames) + " frames; a movie's FrameCount states at most 65535");
    }
    header.FrameCount = frameCount.value_or(static_cast<uint16_t>(frames));
    // The signature and the version as the document gives them (a
    // compressed movie older than 6 too, which the players of its time
    // could not inflate).
    try {
        WriteSwfFile(out, header, body);
    } catch (const ValueError& error) {
        throw FieldError("Tags", error.what());
    }
    fields.RunChecks(failed);
    JsonBuilder::ThrowDeepest(failed);
    if (lengthAsStored) {
        const uint8_t stored[4] = {static_cast<uint8_t>(storedLength), static_cast<uint8_t>(storedLength >> 8),
                                   static_cast<uint8_t>(storedLength >> 16), static_cast<uint8_t>(storedLength >> 24)};
        out.Seek(4);
        out.Write(stored, sizeof stored);
    }
}

int RunBuild(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string input, output;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            out << kBuildHelp;
            return 0;
        }
        if (args[i] == "--output" && i + 1 < args.size()) {
            output = args[++i];
        } else if (input.empty() && !args[i].empty() && args[i][0] != '-') {
            input = args[i];
        } else {
            err << "marblewick build: unknown argument " << args[i] << "\n\n" << kBuildHelp;
            return 1;
        }
    }
    if (input.empty() || output.empty()) {
        err << kBuildHelp;
        return 1;
    }
    try {
        // A regular file only: a FIFO or a device is refused, not waited on.
        // Read a tag at a time; a document that cannot be is read whole,
        // whose parse then says what is wrong with it.
        // The movie goes straight into the file, which takes the place of
        // the old one only once it is whole.
        try {
            FileStream text = FileStream::OpenRead(input);
            JsonTextDocument document(text, kMaxDocumentDepth);
            ReplaceFile(output, [&document](ByteStream& file) { BuildSwf(document, file); });
        } catch (const WholeDocumentNeeded&) {
            const Json whole = ParseDocument(ReadWholeFile(input));
            ReplaceFile(output, [&whole](ByteStream& file) {
                WholeJsonDocument document(whole);
                BuildSwf(document, file);
            });
        }
        out << "wrote " << output << "\n";
        return 0;
    } catch (const Error& error) {
        err << ErrorLine("build", input, error);
    } catch (const std::bad_alloc&) {
        err << "marblewick build: " << input << ": out of memory\n";
    }
    return 1;
}

}  // namespace marblewick
