/*
 * Walks the records of a movie once, turns them into asset files in a folder, and ends with a
 * manifest of what was written and what failed. RunExtract parses the arguments and maps the
 * report to an exit code; ExtractMovie does the work. Each record is read into a tag, its action
 * lists are rendered as text here, and the tag is then handed to an AssetExtractor, which also
 * gives out assets at the end through Finish. The two lambdas fail and write are where most
 * results enter the shared report, so its lists and counts move together.
 */
#include "app/extract_command.h"

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "app/command_line.h"
#include "app/tag_fields.h"
#include <marblewick/platform/errors.h>
#include <marblewick/platform/file_stream.h>
#include <marblewick/swf/extract/asset_extractor.h>
#include <marblewick/swf/tags/do_action.h>
#include <marblewick/swf/tags/place_object.h>
#include <marblewick/swf/tags/sound_tags.h>
#include <marblewick/swf/tags/swf_file_reader.h>
#include <marblewick/swf/tags/tag_factory.h>

namespace marblewick {
namespace {

constexpr const char* kExtractHelp =
    "usage: marblewick extract INPUT.swf --output DIR [--only KINDS]\n"
    "\n"
    "Writes the assets of a movie into DIR as files people can open, and\n"
    "DIR/manifest.json, which lists each: {\"Assets\": [{\"Kind\", \"CharacterID\",\n"
    "\"File\", \"Tag\", \"Format\", and Width and Height or SampleRate, Channels and\n"
    "SampleCount; a video's FrameCount and FrameRate, a font's GlyphCount and\n"
    "Characters}], \"Failed\": [{\"Offset\" (or a \"CharacterID\"), \"Tag\",\n"
    "\"Error\"}]}. DIR is made when missing; one that exists and is not empty is\n"
    "refused.\n"
    "\n"
    "Kinds (--only takes a comma-separated list of them):\n"
    "  image   lossless bitmaps as PNG (straight alpha); JPEG bitmaps as the JPEG\n"
    "          file they hold (the tables of JPEGTables merged in); JPEG with\n"
    "          alpha as PNG\n"
    "  sound   event sounds: MP3 as its frames (.mp3), uncompressed and ADPCM\n"
    "          sound as a 16-bit or 8-bit WAVE file; Nellymoser and Speex as\n"
    "          their data (.bin), the format named in the manifest\n"
    "  stream  the stream sound of the main timeline (CharacterID null) and of\n"
    "          each sprite, its blocks in order, as for sounds\n"
    "  video   each embedded video as FLV: its frames' packets at the times the\n"
    "          movie shows them, with the main timeline's MP3 stream sound as\n"
    "          the file's audio when there is one\n"
    "  shape   each shape as SVG in pixels, its viewBox the shape's bounds:\n"
    "          solid, gradient and bitmap fills (showing the image files\n"
    "          extracted beside it: take the images too), lines with their\n"
    "          widths, caps and joins; a morph shape as its start and its end\n"
    "  font    each font with glyphs as TrueType: the glyphs' outlines as\n"
    "          they are (both quadratic), codes from the font's code table (or\n"
    "          its DefineFontInfo), advances, ascent, descent and kerning from\n"
    "          its layout\n"
    "  text    the characters of static texts (through their fonts' code\n"
    "          tables) and the initial text of edit texts, as UTF-8\n"
    "  script  each action list (frame scripts, init actions, clip events,\n"
    "          button actions) as text: one action a line, its fields as dump\n"
    "          shows them, \"label:\" where a branch lands\n"
    "\n"
    "Files are named KIND-ID.EXT after the character they come from (KIND-main\n"
    "for the main timeline's stream, shape-ID-start.svg and shape-ID-end.svg for\n"
    "a morph shape). Each is written whole or not at all.\n"
    "\n"
    "Exit codes: 0 every asset written; 1 nothing written (the movie cannot be\n"
    "read, or DIR cannot be used); 2 some tags could not be read or their\n"
    "assets not decoded (the manifest lists them under Failed), the others\n"
    "written.\n";

// RunExtract checks --only against these names. "script" is also looked up in ExtractMovie,
// because scripts are made here and not by the extractor.
const std::set<std::string> kKinds = {"image", "sound", "stream", "video", "shape", "font", "text", "script"};

// An action list as text: one action a line, its name and then its fields
// (those of the record header left out), a label as "name:".
std::string ScriptText(const Json& actions) {
    std::string text;
    for (const Json& action : actions) {
        if (!action.is_object()) continue;
        if (action.contains("LabelName")) {
            text += action["LabelName"].get<std::string>() + ":\n";
            continue;
        }
        // Works on a copy, since keys are erased from it. An action with ActionName "Push" and one
        // other field X of 1 becomes the line `  Push {"X":1}`; with nothing left after the
        // erasing, only the name is written.
        Json fields = action;
        const std::string name = fields.value("ActionName", std::string("Unknown"));
        for (const char* key : {"ActionCode", "ActionName", "BodyLength"}) fields.erase(key);
        text += "  " + name;
        if (!fields.empty()) text += " " + fields.dump();
        text += "\n";
    }
    return text;
}

// Whether a tag can hold action lists: only those are described to find
// them (describing a tag of megabytes of sound data takes long). A
// placement holds them only as clip actions, which most have none of (a
// movie of video places its video anew every frame).
bool MayHoldActions(const TSWFObject& tag) {
    switch (tag.TagID) {
        case tagDoAction:
        case tagDoInitAction:
        case tagDefineButton:
        case tagDefineButton2:
        case tagDefineSprite:
            return true;
        case tagPlaceObject2:
        case tagPlaceObject3: {
            // If the cast fails the answer is yes: describing a tag for nothing costs only time,
            // while skipping it could lose scripts.
            const auto* place = dynamic_cast<const TSWFPlaceObject2*>(&tag);
            return !place || place->PlaceFlagHasClipActions;
        }
        default:
            return false;
    }
}

// Every action list in a tag's description, each with the path to it.
void FindScripts(const Json& value, const std::string& path, std::vector<std::pair<std::string, std::string>>& found) {
    // Walks the description depth first and builds the path on the way down: an "Actions" list in
    // the first entry of a list "Records" is found as "Records[0].Actions". A list that is found
    // is not searched further, so its actions become one script. Values that are neither object
    // nor array end the walk.
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            const std::string at = path.empty() ? key : path + "." + key;
            if (key == "Actions" && member.is_array()) {
                found.emplace_back(at, ScriptText(member));
            } else {
                FindScripts(member, at, found);
            }
        }
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) FindScripts(value[i], path + "[" + std::to_string(i) + "]", found);
    }
}

// A folder that is new or empty, made when missing.
void PrepareFolder(const std::string& dir) {
    namespace fs = std::filesystem;
    // With an error_code the filesystem calls report trouble through their result instead of
    // throwing. A folder whose type or content cannot be determined gives false and is therefore
    // refused, and a failed exists leads on to create_directories, which reports the reason.
    std::error_code error;
    if (fs::exists(dir, error)) {
        if (!fs::is_directory(dir, error)) throw StreamError(dir + ": exists and is not a folder");
        if (!fs::is_empty(dir, error)) throw StreamError(dir + ": the folder is not empty");
        return;
    }
    // create_directories also returns false when there was nothing to make, so only false together
    // with an error counts as failure.
    if (!fs::create_directories(dir, error) && error) {
        throw StreamError(dir + ": cannot make the folder: " + error.message());
    }
}

}  // namespace

// The order of the first steps matters: opening the file and reading its header can throw before
// the folder is touched. From then on a bad record goes into the report, while a StreamError from
// the folder check reaches the caller.
ExtractReport ExtractMovie(const std::string& input, const std::string& dir, const std::set<std::string>& kinds) {
    FileStream file = FileStream::OpenRead(input);
    SwfFileReader reader(file);  // the header first: nothing is made for a file that is no movie
    PrepareFolder(dir);

    ExtractReport report;
    report.Manifest = Json{{"Assets", Json::array()}, {"Failed", Json::array()}};
    AssetExtractor extractor;
    extractor.Kinds = kinds;
    extractor.Version = reader.Header.Version;
    // The header holds the rate in 256ths of a frame per second, so 3072 gives 12.0.
    extractor.FrameRate = reader.Header.FrameRate / 256.0;
    // A stream's data is part of the movie: no more than its stated length,
    // nor (the length being the file's word) more than the file could
    // inflate to at the most deflate packs.
    extractor.StreamRoom = std::min<uint64_t>(reader.Header.FileLength, uint64_t{1032} * std::max<uint64_t>(file.Size(), 1));
    // Starts at -1, which equals no sound format, so blocks that come before any stream head are
    // not read as MP3.
    int streamCompression = -1;  // of the last stream head: how its blocks are laid out
    std::map<std::string, int> used;  // file names taken, for characters defined twice
    // For failures tied to a place in the file. Those from Finish are listed by character instead,
    // further down.
    const auto fail = [&report](uint64_t offset, const std::string& tag, const std::string& error) {
        report.Manifest["Failed"].push_back(Json{{"Offset", offset}, {"Tag", tag}, {"Error", error}});
        ++report.Failed;
    };
    // Writes each asset's file before its manifest entry is added, so a ReplaceFile that throws
    // leaves no entry for that file and no count.
    const auto write = [&](std::vector<ExtractedAsset> assets) {
        for (ExtractedAsset& asset : assets) {
            // A character defined twice gets a counted name the second time.
            std::string fileName = asset.FileName();
            // The count goes in front of the dot, which relies on the name ending in a dot and the
            // extension. For a second "sound-5.mp3" the position is 11 - 3 - 1 = 7, which gives
            // "sound-5-2.mp3".
            if (const int count = ++used[fileName]; count > 1) {
                fileName.insert(fileName.size() - asset.Extension.size() - 1, "-" + std::to_string(count));
            }
            ReplaceFile((std::filesystem::path(dir) / fileName).string(),
                        [&asset](ByteStream& out) { out.Write(asset.Bytes.data(), asset.Bytes.size()); });
            Json entry{{"Kind", asset.Kind},
                       {"CharacterID", asset.CharacterID ? Json(*asset.CharacterID) : Json(nullptr)},
                       {"File", fileName},
                       {"Tag", asset.Tag},
                       {"Format", asset.Format},
                       {"Size", asset.Bytes.size()}};
            if (!asset.Part.empty()) entry["Part"] = asset.Part;
            // Width decides for both: when it is zero, neither dimension is listed.
            if ((asset.Kind == "image" || asset.Kind == "video" || asset.Kind == "shape") && asset.Width > 0) {
                entry["Width"] = asset.Width, entry["Height"] = asset.Height;
            }
            if (asset.Kind == "font") entry["GlyphCount"] = asset.GlyphCount, entry["Characters"] = asset.Characters;
            if (asset.Kind == "video") {
                entry["FrameCount"] = asset.FrameCount;
                // Taken from the extractor, which holds the movie's rate, and not from the asset.
                entry["FrameRate"] = extractor.FrameRate;
            }
            // A video lists the sound fields only when its SampleRate is above zero; sounds and
            // streams list them even when they are zero.
            if (asset.Kind == "sound" || asset.Kind == "stream" || (asset.Kind == "video" && asset.SampleRate > 0)) {
                entry["SampleRate"] = asset.SampleRate;
                entry["Channels"] = asset.Channels;
                entry["SampleCount"] = asset.SampleCount;
            }
            report.Manifest["Assets"].push_back(std::move(entry));
            ++report.Written;
        }
    };
    TagRecord record;
    // Two levels of try split the failures. The inner one covers a single tag, after which the
    // walk goes on with the next record; this one covers reader.Next, after which there is no
    // known place to go on from.
    try {
        while (reader.Next(record)) {
            std::unique_ptr<TSWFObject> tag = CreateTagForReading(record.Header.TagID);
            // A record for which no tag object is made is passed over, and does not count as
            // failed.
            if (!tag) continue;
            if (record.Header.TagID == tagSoundStreamBlock) {
                // Has to be set before ReadTagBody, because the block's body does not say itself
                // which layout it has.
                if (auto* block = dynamic_cast<TSWFSoundStreamBlock*>(tag.get())) block->IsMP3 = streamCompression == soundMP3;
            }
            std::vector<ExtractedAsset> assets;
            try {
                ReadTagBody(*tag, record.Body, reader.Header.Version);
                if (record.Header.TagID == tagSoundStreamHead || record.Header.TagID == tagSoundStreamHead2) {
                    if (const auto* head = dynamic_cast<const TSWFSoundStreamHead*>(tag.get())) {
                        // Set only once the head has been read without an error, so a malformed
                        // head leaves the earlier format in force for the blocks that follow.
                        streamCompression = head->StreamSoundCompression;
                    }
                }
                // The scripts first: the extractor may then take the tag's data.
                std::vector<ExtractedAsset> scripts;
                // An empty set of kinds stands for all of them. MayHoldActions comes last so that
                // it is asked only when scripts are wanted.
                if ((kinds.empty() || kinds.count("script")) && MayHoldActions(*tag)) {
                    Json fields = Json::object();
                    DescribeTagFields(*tag, fields, DescribeOptions{reader.Header.Version, true});
                    std::vector<std::pair<std::string, std::string>> found;
                    FindScripts(fields, "", found);
                    for (auto& [where, text] : found) {
                        ExtractedAsset script;
                        script.Kind = "script";
                        script.CharacterID = tag->CharacterId();
                        // An init action belongs to the sprite it names, so that ID replaces the
                        // tag's own.
                        if (const auto* init = dynamic_cast<const TSWFDoInitAction*>(tag.get())) script.CharacterID = init->SpriteID;
                        script.Tag = TagCodeName(record.Header.TagID);
                        script.Extension = "txt";
                        // Records which list this was, since one tag can hold several under the
                        // same CharacterID; for example "actions at offset 1234, Actions".
                        script.Format = "actions at offset " + std::to_string(record.Offset) + ", " + where;
                        script.Bytes.assign(text.begin(), text.end());
                        scripts.push_back(std::move(script));
                    }
                }
                // The tag is given away here and must not be read afterwards; the code below uses
                // record alone. If this throws a FormatError or ValueError, the tag ends as an
                // entry under Failed and none of its assets are written.
                assets = extractor.Extract(std::move(*tag));
                for (ExtractedAsset& script : scripts) assets.push_back(std::move(script));
            } catch (const FormatError& error) {
                fail(record.Offset, TagCodeName(record.Header.TagID), error.Reason());
                continue;
            } catch (const ValueError& error) {
                // Read, but not to be held by the file of its kind.
                fail(record.Offset, TagCodeName(record.Header.TagID), error.what());
                continue;
            }
            // Stands outside the inner try, so an error in writing a file is not put down as a tag
            // that could not be read.
            write(std::move(assets));
        }
    } catch (const FormatError& error) {
        // The records after a record cut short, or after corrupt compressed
        // data, cannot be found.
        fail(error.Offset().value_or(reader.Position()), error.TagCode() ? TagCodeName(*error.TagCode()) : "",
             error.Reason() + "; the records after it cannot be found");
    }
    std::vector<ExtractFailure> failures;
    // Runs even after the walk was cut short, so what the extractor had gathered up to that point
    // can still be written.
    write(extractor.Finish(&failures));
    for (const ExtractFailure& failure : failures) {
        // A failure found at the end belongs to a character and not to one record, so it carries a
        // CharacterID, or null, where the others have an Offset.
        report.Manifest["Failed"].push_back(Json{{"CharacterID", failure.CharacterID ? Json(*failure.CharacterID) : Json(nullptr)},
                                                 {"Tag", failure.Tag}, {"Error", failure.Error}});
        ++report.Failed;
    }
    // The manifest is written last, when every file it lists is in place. It is formatted in
    // memory first, so its full size is known for the single Write.
    std::ostringstream text;
    WriteJsonIndented(text, report.Manifest, 0);
    text << "\n";
    const std::string manifest = text.str();
    ReplaceFile((std::filesystem::path(dir) / "manifest.json").string(),
                [&manifest](ByteStream& out) { out.Write(manifest.data(), manifest.size()); });
    return report;
}

int RunExtract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string input, output, only;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            out << kExtractHelp;
            return 0;
        }
        // When TakeValue does not accept the option, the argument falls through to the error
        // below, as one that starts with '-' cannot be the input.
        if (args[i] == "--output" && TakeValue(args, i, output)) continue;
        if (args[i] == "--only" && TakeValue(args, i, only)) continue;
        // Only the first plain argument becomes the input; a second one is reported as unknown.
        if (input.empty() && !args[i].empty() && args[i][0] != '-') {
            input = args[i];
            continue;
        }
        err << "marblewick extract: unknown argument " << args[i] << "\n\n" << kExtractHelp;
        return 1;
    }
    if (input.empty() || output.empty()) {
        err << kExtractHelp;
        return 1;
    }
    std::set<std::string> kinds;
    // Cuts one name off the front in each round: "image,sound" gives "image", then "sound". A name
    // given twice counts once, a doubled comma gives an empty name and is refused, and a comma at
    // the very end is accepted. Without --only the loop does not run and kinds stays empty, which
    // asks for everything.
    for (std::string rest = only; !rest.empty();) {
        const size_t comma = rest.find(',');
        const std::string kind = rest.substr(0, comma);
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
        if (!kKinds.count(kind)) {
            err << "marblewick extract: --only takes image, sound, stream, video, shape, font, text and script, not '" << kind << "'\n";
            return 1;
        }
        kinds.insert(kind);
    }
    try {
        const ExtractReport report = ExtractMovie(input, output, kinds);
        out << "wrote " << report.Written << " assets and " << output << "/manifest.json";
        if (report.Failed > 0) out << "; " << report.Failed << " tags failed (see the manifest)";
        out << "\n";
        // Failed entries change the exit code but do not undo the files that were written. Only an
        // Error thrown out of ExtractMovie leads to 1 here.
        return report.Failed > 0 ? 2 : 0;
    } catch (const Error& error) {
        err << ErrorLine("extract", input, error);
    }
    return 1;
}

}  // namespace marblewick
