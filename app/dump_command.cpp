#include "app/command_line.h"
#include "app/dump_command.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/field_visitor.h"
#include "app/record_fields.h"
#include "app/tag_fields.h"
#include <marblewick/platform/errors.h>
#include <marblewick/platform/file_stream.h>
#include <marblewick/swf/tags/place_object.h>
#include <marblewick/swf/tags/remove_object.h>
#include <marblewick/swf/tags/sprite_tags.h>
#include <marblewick/swf/tags/swf_file_reader.h>
#include <marblewick/swf/tags/sound_tags.h>
#include <marblewick/swf/tags/tag_factory.h>

namespace marblewick {
namespace {

constexpr const char* kDumpHelp =
    "usage: marblewick dump FILE.swf [--json]\n"
    "\n"
    "Reads an SWF file (inflating a compressed \"CWS\" file) and prints its header\n"
    "and every tag record: offset, tag code and name, body size, and the fields of\n"
    "each tag this library reads. Other tags show as code and length. Shapes and\n"
    "glyphs show as record counts in text and record by record in JSON; bitmaps,\n"
    "sounds and videos as their format and size, their bytes as a count in text;\n"
    "a sprite's control tags as tags of their own.\n"
    "\n"
    "The JSON document is what `marblewick build` takes to write the movie back:\n"
    "besides the fields it gives every byte (base64) of bitmaps, sounds, videos\n"
    "and tags this library does not read, and the whole Body of a tag that is\n"
    "malformed or encoded otherwise than this library would write it. After the\n"
    "tags it says what else build needs for the same file: NoEndTag when the\n"
    "records end without one, AfterEnd (base64) for bytes after the End tag (up\n"
    "to a megabyte), FileLengthAsStored when the header's FileLength disagrees\n"
    "with the data (build then writes it as it stands). Real numbers JSON cannot\n"
    "hold show as \"NaN\", \"Infinity\" and \"-Infinity\" (\"NaN:\" and 16 hex\n"
    "digits for a NaN of other bits).\n"
    "\n"
    "  --json    print one JSON document instead of text\n"
    "  --help    show this help\n"
    "\n"
    "A malformed tag body is reported with its tag code, offset and what was wrong,\n"
    "and dumping goes on with the next record. What players take without trouble\n"
    "but a writer likely did not mean (a removal of a depth where nothing stands)\n"
    "is noted as a warning, which leaves the exit code at 0.\n"
    "\n"
    "Each record is printed as it is read (JSON too), and the entries of long\n"
    "lists (shape records, actions, glyph entries) one at a time, so memory is\n"
    "bounded by the largest record, never by the number of records: at most about\n"
    "150 bytes for each byte of the largest record (a shape of the smallest\n"
    "records, six bits each, is the worst case), plus a few megabytes. A\n"
    "compressed file is inflated only as far as its FileLength says, and past\n"
    "the End tag only to count a megabyte of what follows.\n"
    "\n"
    "Exit codes: 0 every record read cleanly; 1 the file could not be read (missing\n"
    "or not a regular file, bad signature, header cut short, compressed data that\n"
    "is corrupt or cut short, found on the way: the records before it are shown);\n"
    "2 the file was walked but the report lists problems.\n";

// What the walk remembers from one tag for the tags after it.
// What stands at each depth of one timeline as its tags are read, so that
// a removal of an empty depth (which players ignore) can be pointed out.
struct DisplayList {
    std::set<uint16_t> Occupied;
    uint32_t Frame = 1;

    // Follows one control tag; a removal of an empty depth gives a warning.
    std::optional<std::string> Follow(const TSWFObject& tag, const std::string& where) {
        if (tag.TagID == tagShowFrame) {
            ++Frame;
        } else if (const auto* place = dynamic_cast<const TSWFPlaceObject2*>(&tag)) {
            if (place->PlaceFlagHasCharacter) Occupied.insert(place->Depth);
        } else if (const auto* old = dynamic_cast<const TSWFPlaceObject*>(&tag)) {
            Occupied.insert(old->Depth);
        } else {
            const auto* remove2 = dynamic_cast<const TSWFRemoveObject2*>(&tag);
            const auto* remove = dynamic_cast<const TSWFRemoveObject*>(&tag);
            if (!remove2 && !remove) return std::nullopt;
            const uint16_t depth = remove2 ? remove2->Depth : remove->Depth;
            if (Occupied.erase(depth) == 0) {
                return "warning: " + TagCodeName(tag.TagID) + " " + where + " in frame " + std::to_string(Frame) +
                       " removes depth " + std::to_string(depth) + ", where nothing stands";
            }
        }
        return std::nullopt;
    }
};

struct WalkContext {
    // The compression of the last stream head: it says how blocks are laid out.
    int StreamCompression = -1;
    // The tag being described: its lazy lists read it until it is written.
    std::unique_ptr<TSWFObject> Current;
    // The main timeline's display list, and what it and the sprites' give
    // to warn about (which players take without trouble).
    DisplayList Timeline;
    std::vector<std::string> Warnings;

    // At most this many warnings are kept; the rest are counted, so that a
    // file of nothing but such records costs no memory for them.
    static constexpr size_t kMaxWarnings = 100;
    uint64_t UnlistedWarnings = 0;

    void Follow(const TSWFObject& tag, uint64_t offset) {
        const std::string where = "at offset " + std::to_string(offset);
        Warn(Timeline.Follow(tag, where));
        if (const auto* sprite = dynamic_cast<const TSWFDefineSprite*>(&tag)) {
            DisplayList inside;
            const std::string in = "in sprite " + std::to_string(sprite->SpriteID);
            for (const auto& control : sprite->ControlTags) {
                const auto* inner = dynamic_cast<const TSWFObject*>(control.get());
                if (inner) Warn(inside.Follow(*inner, in));
            }
        }
    }

    void Warn(std::optional<std::string> warning) {
        if (!warning) return;
        if (Warnings.size() < kMaxWarnings) {
            Warnings.push_back(std::move(*warning));
        } else {
            ++UnlistedWarnings;
        }
    }
};

Json DescribeRecord(const TagRecord& record, const DescribeOptions& options, WalkContext& context, bool& problem,
                    Json& errors) {
    Json entry = Json::object();
    RecordEnvelope envelope;
    envelope.Offset = [&record] { return static_cast<int64_t>(record.Offset); };
    envelope.Code = record.Header.TagID;
    envelope.BodySize = [&record] { return int64_t{record.Header.BodySize}; };
    // A header stored in the other form than a writer takes, so that build
    // can write it back as it was.
    if ((record.Header.HeaderSize == 6) != TakesLongHeader(record.Header.TagID, record.Header.BodySize)) {
        envelope.HeaderSize = record.Header.HeaderSize;
    }
    JsonDescriber describer(entry, nullptr, options.Version);
    EnvelopeFields(describer, envelope);
    context.Current = CreateTagForReading(record.Header.TagID);
    auto& tag = context.Current;
    // A body no class reads is printed whole in JSON, so that build can
    // write it back.
    const auto raw = [&] { if (options.Detailed) entry["Body"] = Base64Encode({record.Body.begin(), record.Body.end()}); };
    if (!tag) {
        // An End tag shows a body only when it has one.
        if (record.Header.TagID != tagEnd || !record.Body.empty()) raw();
        return entry;
    }
    if (auto* block = dynamic_cast<TSWFSoundStreamBlock*>(tag.get())) {
        block->IsMP3 = context.StreamCompression == soundMP3;
    }
    try {
        // A body this writer would not write back from the fields (bit
        // fields wider than they need, bytes no field holds, text not in
        // the coding its field takes) goes whole into JSON too; build
        // writes it while the fields still say the same. Found before the
        // record is read for showing, so that one copy of it is in memory
        // at a time.
        bool rawToo = false;
        if (options.Detailed) {
            const auto* block = dynamic_cast<const TSWFSoundStreamBlock*>(tag.get());
            const auto again = RewrittenBody(record.Header.TagID, options.Version, block && block->IsMP3, record.Body);
            rawToo = !again || !std::equal(again->begin(), again->end(), record.Body.begin(), record.Body.end());
        }
        const uint64_t consumed = ReadTagBody(*tag, record.Body, options.Version);
        if (const auto* head = dynamic_cast<const TSWFSoundStreamHead*>(tag.get())) {
            context.StreamCompression = head->StreamSoundCompression;
        }
        DescribeTagFields(*tag, entry, options);
        context.Follow(*tag, record.Offset);
        // Bytes after a record's end, which players never read: kept, so the
        // file comes back, and pointed out.
        if (entry.contains("TrailingBytesSize")) {
            context.Warn("warning: " + TagCodeName(record.Header.TagID) + " at offset " +
                         std::to_string(record.Offset) + " holds " + entry["TrailingBytesSize"].dump() +
                         " bytes after its end, which players do not read; they are kept as they are");
        }
        if (consumed < record.Body.size()) entry["UnreadBytes"] = record.Body.size() - consumed;
        if (rawToo) raw();
    } catch (const FormatError& error) {
        const std::string message = error.Reason();
        entry["Error"] = message;
        raw();
        errors.push_back(Json{{"Offset", record.Offset}, {"TagID", record.Header.TagID}, {"Message", message}});
        problem = true;
    }
    return entry;
}

// The text form: header lines, then each record as it comes.
class TextSink : public DumpSink {
public:
    TextSink(std::ostream& out, const std::string& path) : out_(out), path_(path) {}
    void Header(const Json& fields) override {
        out_ << "File: " << path_ << "\n";
        WriteJsonAsText(out_, fields);
    }
    void Tag(const Json& tag, const LazyLists& lists) override {
        if (count_ == 0) out_ << "Tags:\n";
        WriteJsonMemberAsText(out_, "[" + std::to_string(count_++) + "]", tag, 2, &lists);
    }
    void Finish(const Json& ending, const Json& notes, const Json& errors) override {
        if (count_ == 0) out_ << "Tags: (none)\n";
        Json last = ending;
        last["Notes"] = notes;
        last["Errors"] = errors;
        WriteJsonAsText(out_, last);
    }

private:
    std::ostream& out_;
    std::string path_;
    size_t count_ = 0;
};

// The JSON form, written as it goes: one document in the end.
class JsonSink : public DumpSink {
public:
    JsonSink(std::ostream& out, const std::string& path) : out_(out), path_(path) {}
    void Header(const Json& fields) override {
        out_ << "{\n  \"File\": ";
        WriteJsonIndented(out_, Json(path_), 2);
        for (const auto& [key, value] : fields.items()) {
            out_ << ",\n  ";
            WriteJsonIndented(out_, Json(key), 2);
            out_ << ": ";
            WriteJsonIndented(out_, value, 2);
        }
        out_ << ",\n  \"Tags\": [";
    }
    void Tag(const Json& tag, const LazyLists& lists) override {
        out_ << (count_++ ? ",\n    " : "\n    ");
        WriteJsonIndented(out_, tag, 4, &lists);
    }
    void Finish(const Json& ending, const Json& notes, const Json& errors) override {
        out_ << (count_ ? "\n  ]" : "]");
        for (const auto& [key, value] : ending.items()) {
            out_ << ",\n  ";
            WriteJsonIndented(out_, Json(key), 2);
            out_ << ": ";
            WriteJsonIndented(out_, value, 2);
        }
        out_ << ",\n  \"Notes\": ";
        WriteJsonIndented(out_, notes, 2);
        out_ << ",\n  \"Errors\": ";
        WriteJsonIndented(out_, errors, 2);
        out_ << "\n}\n";
    }

private:

    std::ostream& out_;
    std::string path_;
    size_t count_ = 0;
};

// Gathers the report into one document.
class CollectSink : public DumpSink {
public:
    explicit CollectSink(Json& report) : report_(report) {}
    void Header(const Json& fields) override {
        report_ = fields;
        report_["Tags"] = Json::array();
    }
    void Tag(const Json& tag, const LazyLists& lists) override { report_["Tags"].push_back(lists.Expand(tag)); }
    void Finish(const Json& ending, const Json& notes, const Json& errors) override {
        for (const auto& [key, value] : ending.items()) report_[key] = value;
        report_["Notes"] = notes;
        report_["Errors"] = errors;
    }

private:
    Json& report_;
};

}  // namespace

DumpResult DumpSwf(ByteStream& file, bool detailed, DumpSink& sink) {
    SwfFileReader reader(file);
    const SwfHeader& head = reader.Header;
    const TSWFRectRec& frame = head.FrameSize;
    Json header{{"Signature", std::string(head.Signature.begin(), head.Signature.end())},
                {"Version", head.Version},
                {"FileLength", head.FileLength},
                {"FrameSize", Json{{"Xmin", frame.Xmin}, {"Xmax", frame.Xmax}, {"Ymin", frame.Ymin}, {"Ymax", frame.Ymax}}},
                {"FrameRate", Fixed8ToFloat(head.FrameRate)},
                {"FrameCount", head.FrameCount}};
    // A frame rectangle stored wider than a writer stores it, so that build
    // can write it back as it was.
    if (head.FrameSizeBits != SignedBitCount(MaxAbs(frame.Xmin, frame.Xmax, frame.Ymin, frame.Ymax))) {
        header["FrameSizeBits"] = head.FrameSizeBits;
    }
    sink.Header(header);
    Json notes = Json::array();
    Json errors = Json::array();
    Json ending = Json::object();
    bool problems = false;
    bool fatal = false;
    LazyLists lists;
    const DescribeOptions options{head.Version, detailed, &lists};
    WalkContext context;
    TagRecord record;
    try {
        while (reader.Next(record)) {
            lists.Clear();
            sink.Tag(DescribeRecord(record, options, context, problems, errors), lists);
        }
        for (const auto& note : reader.Finish()) notes.push_back(note);
        problems = problems || !notes.empty();
        fatal = reader.CutShort();
        // What build needs to give the same file back.
        if (!reader.SawEnd()) ending["NoEndTag"] = true;
        if (!reader.AfterEnd().empty()) ending["AfterEnd"] = Base64Encode(reader.AfterEnd());
        if (reader.LengthDisagrees()) ending["FileLengthAsStored"] = true;
        // Warnings are noted, but the movie plays as its writer meant.
        for (const auto& warning : context.Warnings) notes.push_back(warning);
        if (context.UnlistedWarnings > 0) {
            notes.push_back("warning: " + std::to_string(context.UnlistedWarnings) + " more warnings like these");
        }
        // A frame count other than the frames shown: players take it as it
        // stands, and build writes it so.
        if (const uint32_t shown = context.Timeline.Frame - 1; shown != head.FrameCount) {
            notes.push_back("warning: FrameCount says " + std::to_string(head.FrameCount) +
                            " frames, the movie shows " + std::to_string(shown));
        }
    } catch (const FormatError& error) {
        Json entry{{"Offset", error.Offset().value_or(reader.Position())}};
        if (error.TagCode()) entry["TagID"] = *error.TagCode();
        entry["Message"] = error.Reason() + (reader.CorruptData() ? "" : "; the records after it cannot be found");
        errors.push_back(entry);
        problems = true;
        fatal = reader.CorruptData();
        if (!fatal) {
            // What the header says against the data still counts.
            try {
                for (const auto& note : reader.Finish()) notes.push_back(note);
                fatal = reader.CutShort();
            } catch (const FormatError&) {
                fatal = true;
            }
        }
    }
    sink.Finish(ending, notes, errors);
    return fatal ? dumpFatal : problems ? dumpWithProblems : dumpClean;
}

Json DumpSwf(std::span<const uint8_t> file, bool detailed, bool& hadProblems) {
    ReadView view(file);
    Json report;
    CollectSink sink(report);
    const DumpResult result = DumpSwf(view, detailed, sink);
    if (result == dumpFatal) {
        const Json& errors = report["Errors"];
        const Json& notes = report["Notes"];
        throw FormatError(!errors.empty() ? errors.back()["Message"].get<std::string>()
                                          : notes.back().get<std::string>());
    }
    hadProblems = result == dumpWithProblems;
    return report;
}

int RunDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool json = false;
    std::string path;
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h") {
            out << kDumpHelp;
            return 0;
        }
        if (arg == "--json") {
            json = true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            err << "marblewick dump: unknown option " << arg << "\n" << kDumpHelp;
            return dumpFatal;
        } else if (path.empty()) {
            path = arg;
        } else {
            err << "marblewick dump: one file at a time\n";
            return dumpFatal;
        }
    }
    if (path.empty()) {
        err << kDumpHelp;
        return dumpFatal;
    }
    try {
        FileStream file = FileStream::OpenRead(path);
        TextSink text(out, path);
        JsonSink document(out, path);
        const DumpResult result = DumpSwf(file, json, json ? static_cast<DumpSink&>(document) : text);
        if (result == dumpFatal) err << "marblewick dump: " << path << ": the compressed data is corrupt or cut short\n";
        return result;
    } catch (const Error& error) {
        err << ErrorLine("dump", path, error);
    } catch (const std::bad_alloc&) {
        err << "marblewick dump: " << path << ": out of memory\n";
    }
    return dumpFatal;
}

}  // namespace marblewick
