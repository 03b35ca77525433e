#include "app/dump_command.h"

#include "app/tag_fields.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "swf/core/swf_file_reader.h"
#include "swf/tags/sound_tags.h"
#include "swf/tags/tag_factory.h"

namespace marblewick {
namespace {

constexpr const char* kDumpHelp =
    "usage: marblewick dump FILE.swf [--json]\n"
    "\n"
    "Reads an SWF file (inflating a compressed \"CWS\" file) and prints its header\n"
    "and every tag record: offset, tag code and name, body size, and the fields of\n"
    "each tag this library reads. Other tags show as code and length. Shapes show\n"
    "as record counts in text and record by record in JSON.\n"
    "\n"
    "  --json    print one JSON document instead of text\n"
    "  --help    show this help\n"
    "\n"
    "A malformed tag body is reported with its tag code, offset and what was wrong,\n"
    "and dumping goes on with the next record.\n"
    "\n"
    "Exit codes: 0 every record read cleanly; 1 the file could not be read (missing\n"
    "file, bad signature, header cut short, corrupt compressed data); 2 the file was\n"
    "walked but the report lists problems.\n";

// What the walk remembers from one tag for the tags after it.
struct WalkContext {
    // The compression of the last stream head: it says how blocks are laid out.
    int StreamCompression = -1;
};

Json DescribeRecord(const TagRecord& record, const DescribeOptions& options, WalkContext& context, bool& problem,
                    Json& errors) {
    Json entry;
    entry["Offset"] = record.Offset;
    entry["TagID"] = record.Header.TagID;
    entry["TagName"] = TagCodeName(record.Header.TagID);
    entry["BodySize"] = record.Header.BodySize;
    auto tag = CreateTagForReading(record.Header.TagID, options.Version);
    if (!tag) return entry;
    if (auto* block = dynamic_cast<TSWFSoundStreamBlock*>(tag.get())) {
        block->IsMP3 = context.StreamCompression == soundMP3;
    }
    try {
        const uint64_t consumed = ReadTagBody(*tag, record.Body);
        if (const auto* head = dynamic_cast<const TSWFSoundStreamHead*>(tag.get())) {
            context.StreamCompression = head->StreamSoundCompression;
        }
        DescribeTagFields(*tag, entry, options);
        if (consumed < record.Body.size()) entry["UnreadBytes"] = record.Body.size() - consumed;
    } catch (const FormatError& error) {
        const std::string message = error.Reason();
        entry["Error"] = message;
        errors.push_back(Json{{"Offset", record.Offset}, {"TagID", record.Header.TagID}, {"Message", message}});
        problem = true;
    }
    return entry;
}

}  // namespace

Json DumpSwf(std::span<const uint8_t> file, bool detailed, bool& hadProblems) {
    SwfFileImage image = ReadSwfFile(file);
    Json report;
    report["Signature"] = std::string(image.Signature.begin(), image.Signature.end());
    report["Version"] = image.Version;
    report["FileLength"] = image.FileLength;
    report["FrameSize"] = DescribeRect(image.FrameSize);
    report["FrameRate"] = Fixed8ToFloat(image.FrameRate);
    report["FrameCount"] = image.FrameCount;

    Json notes = Json::array();
    for (const auto& note : image.Notes) notes.push_back(note);
    Json tags = Json::array();
    Json errors = Json::array();
    hadProblems = !image.Notes.empty();

    RecordWalker walker(image.Bytes, image.BodyOffset);
    TagRecord record;
    try {
        const DescribeOptions options{image.Version, detailed};
        WalkContext context;
        while (walker.Next(record)) tags.push_back(DescribeRecord(record, options, context, hadProblems, errors));
        if (!walker.SawEnd()) {
            notes.push_back("the records end without an End tag");
            hadProblems = true;
        } else if (walker.Position() < image.Bytes.size()) {
            notes.push_back(std::to_string(image.Bytes.size() - walker.Position()) +
                            " bytes follow the End tag");
        }
    } catch (const FormatError& error) {
        Json entry{{"Offset", error.Offset().value_or(walker.Position())}};
        if (error.TagCode()) entry["TagID"] = *error.TagCode();
        entry["Message"] = error.Reason() + "; the records after it cannot be found";
        errors.push_back(entry);
        hadProblems = true;
    }
    report["Tags"] = tags;
    report["Notes"] = notes;
    report["Errors"] = errors;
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
        const std::vector<uint8_t> bytes = ReadWholeFile(path);
        bool problems = false;
        Json report = DumpSwf(bytes, json, problems);
        if (json) {
            Json document;
            document["File"] = path;
            for (auto& [key, value] : report.items()) document[key] = value;
            out << document.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
        } else {
            out << "File: " << path << "\n";
            WriteJsonAsText(out, report);
        }
        return problems ? dumpWithProblems : dumpClean;
    } catch (const FormatError& error) {
        err << "marblewick dump: " << path << ": " << error.what() << "\n";
    } catch (const StreamError& error) {
        err << "marblewick dump: " << error.what() << "\n";
    } catch (const std::bad_alloc&) {
        err << "marblewick dump: " << path << ": out of memory\n";
    }
    return dumpFatal;
}

}  // namespace marblewick
