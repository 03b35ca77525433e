#include "app/command_line.h"
#include "app/build_command.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "app/field_visitor.h"
#include "app/record_fields.h"
#include <marblewick/platform/errors.h>
#include <marblewick/platform/file_stream.h>
#include <marblewick/swf/core/bits_engine.h>
#include <marblewick/swf/core/zlib_streams.h>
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
    "The document: Signature (\"FWS\", or \"CWS\" to compress), Version, FrameSize\n"
    "(twips), FrameRate and Tags. Each tag names its kind by TagID or TagName and\n"
    "gives its fields by the names dump shows; a tag this library does not read is\n"
    "given as its Body (base64). End is written after the tags.\n"
    "\n"
    "Values the writer computes may be left out: FileLength, Offset, BodySize,\n"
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

}  // namespace

std::vector<uint8_t> BuildSwf(const Json& document) {
    if (!document.is_object()) throw FieldError("(document)", "an object expected");
    // The version first: it decides how every text of the document is stored.
    JsonBuilder opening(document, "", kFirstUtf8Version);
    std::string signature;
    opening.Text("Signature", signature);
    if (signature != "FWS" && signature != "CWS") throw FieldError("Signature", "FWS or CWS expected");
    uint8_t version = 0;
    Field(opening, "Version", version);
    JsonBuilder header(document, "", version);
    // Computed by the writer: checked with the others once written.
    int64_t fileLength = 0;
    header.Derived("FileLength", [&fileLength] { return fileLength; });
    // The frames the ShowFrame tags make, unless the document says: other
    // writers store other counts (0 among them), which players take as
    // they stand, so a count given is written as given.
    std::optional<uint16_t> frameCount;
    if (header.Present("FrameCount", false)) Field(header, "FrameCount", frameCount.emplace());
    TSWFRect frame;
    header.Object("FrameSize", [&](FieldVisitor& v) { VisitRect(v, frame); });
    // The width of the rectangle's fields, when wider than a writer takes.
    int64_t frameBits = RectFieldBits(frame.ToTRect());
    if (header.Present("FrameSizeBits", false)) header.Integer("FrameSizeBits", frameBits, 0, 31);
    for (const int32_t side : {frame.Xmin, frame.Xmax, frame.Ymin, frame.Ymax}) {
        if (!FitsSignedBits(side, static_cast<int>(frameBits))) {
            throw FieldError("FrameSizeBits", std::to_string(frameBits) + " bits cannot hold " + std::to_string(side));
        }
    }
    double rate = 0;
    header.Real("FrameRate", rate);
    if (rate < 0 || rate >= 256) throw FieldError("FrameRate", "0 up to 256 expected");

    // The tags and End; the header's rectangle, rate and count go in front
    // once the frames are counted.
    MemoryStream body;
    TBitsEngine engine(body, version);
    uint16_t frames = 0;
    std::vector<std::unique_ptr<TSWFObject>> tags;
    // A body given besides the fields: written while the fields say the same.
    std::vector<std::optional<std::vector<uint8_t>>> bodies;
    // The checks of each tag's fields, which count when the fields are written.
    std::vector<std::unique_ptr<JsonBuilder>> fieldChecks;
    // Where each record starts in the body, and its body size, once written.
    std::vector<int64_t> offsets, sizes, headerSizes;
    int64_t headerLength = 0;
    header.List(
        "Tags", 0,
        [&](size_t count) {
            tags.resize(count);
            bodies.resize(count);
            fieldChecks.resize(count);
            offsets.assign(count, 0);
            sizes.assign(count, 0);
            headerSizes.assign(count, 0);
        },
        [&](FieldVisitor& v, size_t i) {
            uint16_t code = 0;
            VisitTagCode(v, code);
            v.Derived("Offset", [&, i] { return headerLength + offsets[i]; });
            v.Derived("BodySize", [&, i] { return sizes[i]; });
            // The form of the record header, when not the one a writer takes.
            if (v.Present("HeaderSize", false)) {
                v.Integer("HeaderSize", headerSizes[i], 2, 6);
                if (headerSizes[i] != 2 && headerSizes[i] != 6) throw FieldError("HeaderSize", "2 or 6 expected");
            }
            if (code == tagEnd) {
                if (i + 1 != tags.size()) throw FieldError("TagID", "End comes last, and is written after the tags");
                return;
            }
            auto& builder = dynamic_cast<JsonBuilder&>(v);
            const Json& entry = document["Tags"][i];
            if (v.Present("Body", false)) {
                bodies[i].emplace();
                v.Bytes("Body", *bodies[i]);
            }
            const auto raw = [&] {
                auto tag = std::make_unique<TSWFRawTag>(code);
                tag->Body = std::move(*bodies[i]);
                tags[i] = std::move(tag);
            };
            if (bodies[i] && !GivesFields(entry)) return raw();
            tags[i] = CreateTagForReading(code);
            if (!tags[i] && bodies[i]) return raw();
            if (!tags[i]) {
                throw FieldError("Body", "missing: tag " + std::to_string(code) + " (" + TagCodeName(code) +
                                             ") is built from its Body only");
            }
            fieldChecks[i] = std::make_unique<JsonBuilder>(builder.Alongside());
            tags[i]->Fields(*fieldChecks[i]);
        });
    for (size_t i = 0; i < tags.size(); ++i) {
        offsets[i] = static_cast<int64_t>(body.Size());
        if (!tags[i]) continue;
        const uint16_t code = tags[i]->TagID;
        frames += code == tagShowFrame;
        try {
            std::vector<uint8_t> written;
            if (auto* raw = dynamic_cast<TSWFRawTag*>(tags[i].get())) {
                written = raw->Body;
            } else {
                // The body given, while the fields given are its fields;
                // else the fields, as this library writes them.
                const auto* block = dynamic_cast<const TSWFSoundStreamBlock*>(tags[i].get());
                if (bodies[i] && FieldsDescribeBody(document["Tags"][i], code, version, block && block->IsMP3,
                                                    *bodies[i])) {
                    written = *bodies[i];
                } else {
                    written = WrittenBody(*tags[i], version);
                    header.Adopt(*fieldChecks[i]);
                }
            }
            const bool isLong = headerSizes[i] ? headerSizes[i] == 6 : TakesLongHeader(code, written.size());
            WriteRecordHeader(engine, code, static_cast<uint32_t>(written.size()), isLong);
            engine.Stream.Write(written.data(), written.size());
            sizes[i] = static_cast<int64_t>(written.size());
        } catch (const std::exception& error) {
            throw FieldError("Tags[" + std::to_string(i) + "]", error.what());
        }
    }
    engine.WriteWord(0);

    MemoryStream head;
    TBitsEngine rectangle(head);
    rectangle.WriteBits(static_cast<uint32_t>(frameBits), 5);
    for (const int32_t side : {frame.Xmin, frame.Xmax, frame.Ymin, frame.Ymax}) {
        rectangle.WriteBits(static_cast<uint32_t>(side), static_cast<int>(frameBits));
    }
    rectangle.FlushBits(true);
    rectangle.WriteWord(FloatToFixed8(static_cast<float>(rate)));
    rectangle.WriteWord(frameCount.value_or(frames));
    headerLength = 8 + static_cast<int64_t>(head.Size());
    fileLength = headerLength + static_cast<int64_t>(body.Size());
    if (fileLength > UINT32_MAX) throw FieldError("Tags", "the movie outgrows the 4 GiB a file length can state");
    body.Insert(0, head.View());

    // The signature and the version as the document gives them (a
    // compressed movie older than 6 too, which the players of its time
    // could not inflate), then the rest, deflated for CWS.
    MemoryStream file;
    const uint8_t start[8] = {static_cast<uint8_t>(signature[0]), 'W', 'S', version,
                              static_cast<uint8_t>(fileLength), static_cast<uint8_t>(fileLength >> 8),
                              static_cast<uint8_t>(fileLength >> 16), static_cast<uint8_t>(fileLength >> 24)};
    file.Write(start, sizeof start);
    if (signature == "CWS") {
        DeflateWhole(body.View(), file);
    } else {
        file.Write(body.View().data(), body.Size());
    }
    header.CheckWritten();
    std::vector<uint8_t> bytes = file.Bytes();
    return bytes;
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
        std::ifstream in(input);
        if (!in) throw StreamError("cannot open " + input);
        Json document;
        try {
            document = Json::parse(in);
        } catch (const Json::parse_error& error) {
            throw FieldError("(document)", std::string("not JSON: ") + error.what());
        }
        const std::vector<uint8_t> bytes = BuildSwf(document);
        ReplaceFile(output, [&bytes](ByteStream& file) { file.Write(bytes.data(), bytes.size()); });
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
