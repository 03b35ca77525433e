// The whole-file reader behind `dump`, FWS and CWS, with every tag reader and
// describer: any input gives a report or a FormatError. A report without
// problems builds back (`build`) to a movie that reports the same. Every tag
// read also goes through the asset extractor, as `extract` takes a movie:
// each tag gives its files or is refused, and each file given reads back
// (pictures decode to their stated size, fonts load in FreeType with every
// glyph, the other files start as their formats do).
#include <cstddef>
#include <cstdint>

#include <exception>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

#include "app/build_command.h"
#include "app/dump_command.h"
#include "fuzz_support.h"
#include <marblewick/platform/errors.h>
#include <marblewick/swf/extract/asset_extractor.h>
#include <marblewick/swf/tags/sound_tags.h>
#include <marblewick/swf/tags/swf_file_reader.h>
#include <marblewick/swf/tags/tag_factory.h>

namespace {

// Takes the report of the streaming pass and keeps none of it. Only the tag callback does work:
// expanding the lists runs their describers on the input, which dropping them unexpanded would
// skip.
class NullSink : public marblewick::DumpSink {
public:
    void Header(const marblewick::Json&) override {}
    // Every long list is described, as a writer would.
    void Tag(const marblewick::Json& tag, const marblewick::LazyLists& lists) override { lists.Expand(tag); }
    void Finish(const marblewick::Json&, const marblewick::Json&, const marblewick::Json&) override {}
};

// The size test comes first, so std::equal never runs past the end of a file shorter than the
// prefix.
bool StartsWith(const std::vector<uint8_t>& bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

void CheckFileReadsBack(const marblewick::ExtractedAsset& asset) {
    using marblewick::fuzz::Require;
    if (asset.Extension == "png") {
        const marblewick::DecodedPicture picture = marblewick::DecodePng(asset.Bytes);
        // A width of zero skips the height comparison too; the picture must still decode.
        if (asset.Width > 0) Require(picture.Width == asset.Width && picture.Height == asset.Height, "a PNG of another size");
    } else if (asset.Extension == "jpg") {
        marblewick::CheckJpeg(asset.Bytes);
    } else if (asset.Extension == "ttf") {
        FT_Library library = nullptr;
        Require(FT_Init_FreeType(&library) == 0, "FreeType starts");
        FT_Face face = nullptr;
        const bool loaded = FT_New_Memory_Face(library, asset.Bytes.data(), static_cast<FT_Long>(asset.Bytes.size()), 0, &face) == 0;
        // The face must hold one glyph more than the asset counts, since glyph 0 of a TrueType
        // font is the one for missing characters: a GlyphCount of 3 needs 4 glyphs, indices 0 to
        // 3. Testing loaded first keeps a null face from being read.
        bool glyphs = loaded && face->num_glyphs == static_cast<FT_Long>(asset.GlyphCount) + 1;
        for (FT_Long i = 0; glyphs && i < face->num_glyphs; ++i) {
            // No size has been set on the face, so outlines are loaded in font units; a scaled
            // load would need a size first.
            glyphs = FT_Load_Glyph(face, static_cast<FT_UInt>(i), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0;
        }
        // Both handles are released before the results are judged, the face ahead of the library
        // that owns it. FreeType reads the font from asset.Bytes without copying, so those bytes
        // must live until here.
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(library);
        Require(loaded, "FreeType loads the TrueType file");
        Require(glyphs, "FreeType loads every glyph of the TrueType file");
    } else if (asset.Extension == "svg") {
        Require(StartsWith(asset.Bytes, "<svg "), "an SVG file starts with its element");
    } else if (asset.Extension == "wav") {
        Require(StartsWith(asset.Bytes, "RIFF") && asset.Bytes.size() >= 44, "a WAVE file has its header");
    } else if (asset.Extension == "flv") {
        Require(StartsWith(asset.Bytes, "FLV"), "an FLV file has its header");
    }
}

void CheckExtraction(const uint8_t* data, size_t size) {
    using namespace marblewick;
    ReadView view({data, size});
    try {
        SwfFileReader reader(view);
        AssetExtractor extractor;
        extractor.Version = reader.Header.Version;
        // The header holds the rate in 8.8 fixed point: 3200 / 256.0 gives 12.5 frames a second,
        // where integer division would give 12.
        extractor.FrameRate = reader.Header.FrameRate / 256.0;
        // Until a stream head has been read, -1 keeps sound blocks from being taken as MP3.
        int streamCompression = -1;
        TagRecord record;
        // A reader failure ends the loop only, so Finish still runs on the tags taken before it.
        try {
            while (reader.Next(record)) {
                std::unique_ptr<TSWFObject> tag = CreateTagForReading(record.Header.TagID);
                if (!tag) continue;
                // A stream block does not state its own compression, so the flag from the latest
                // head must be set before the body is read.
                if (auto* block = dynamic_cast<TSWFSoundStreamBlock*>(tag.get())) block->IsMP3 = streamCompression == soundMP3;
                // A refused tag costs only itself; the loop goes on with the next one.
                try {
                    ReadTagBody(*tag, record.Body, reader.Header.Version);
                    if (const auto* head = dynamic_cast<const TSWFSoundStreamHead*>(tag.get())) {
                        streamCompression = head->StreamSoundCompression;
                    }
                    for (const ExtractedAsset& asset : extractor.Extract(*tag)) CheckFileReadsBack(asset);
                } catch (const FormatError&) {
                } catch (const ValueError&) {
                }
            }
        } catch (const FormatError&) {
        }
        std::vector<ExtractFailure> failures;
        for (const ExtractedAsset& asset : extractor.Finish(&failures)) CheckFileReadsBack(asset);
    } catch (const FormatError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckExtraction(data, size);
    marblewick::ReadView view({data, size});
    NullSink sink;
    try {
        marblewick::DumpSwf(view, true, sink);
    } catch (const marblewick::FormatError&) {
    }
    // Starts as true, so the rebuild is reached only if DumpSwf clears it.
    bool problems = true;
    marblewick::Json report;
    try {
        report = marblewick::DumpSwf(std::span<const uint8_t>(data, size), true, problems);
    } catch (const marblewick::FormatError&) {
        return 0;
    }
    if (problems) return 0;
    std::vector<uint8_t> rebuilt;
    try {
        // Any exception is a finding here, as a report without problems must build.
        rebuilt = marblewick::BuildSwf(report);
    } catch (const std::exception& error) {
        marblewick::fuzz::Require(false, error.what());
    }
    bool again = true;
    // Stands outside any try, so a FormatError from the rebuilt movie escapes and ends the run as
    // a crash. Reports are compared, not bytes, so the rebuilt file may be encoded differently
    // from the input.
    const marblewick::Json second = marblewick::DumpSwf(rebuilt, true, again);
    marblewick::fuzz::Require(!again, "the rebuilt movie reports problems");
    marblewick::fuzz::RequireSame(report, second, "the rebuilt movie's report");
    return 0;
}
