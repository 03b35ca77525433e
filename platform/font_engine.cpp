/*
 * Turns a logical font into an opened face and answers metric, width and outline queries about it.
 * One process-wide engine state holds the FreeType library, the private fonts and the lookup
 * caches, and a mutex guards their use while a font is looked up, registered, removed or first
 * opened. Constructing a selected font settles a file path and face index, from the cache, a
 * private face or fontconfig in that order, and then opens that file with FreeType. Queries read
 * the opened face in font units and scale the results to a 1024-unit em. Outlines go from the
 * FreeType glyph slot to a neutral point list, then through the outline walk to a sink, which may
 * be the byte writer defined here.
 */
#include "platform/font_engine.h"
#include "platform/outline_walk.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <strings.h>

#include <marblewick/platform/errors.h>

namespace marblewick {

// --- small values ------------------------------------------------------------

std::string TLogFont::Face() const {
    // The search for the terminator stops at the end of the array, so a name that fills every byte
    // is still read within bounds.
    return std::string(FaceName.data(), strnlen(FaceName.data(), FaceName.size()));
}

// Clearing the whole array first removes the tail of a longer earlier name and guarantees a
// terminator, because at most 31 of the 32 bytes are then copied. A 40-byte name keeps its first
// 31 bytes.
void TLogFont::SetFace(const std::string& name) {
    FaceName.fill(0);
    std::memcpy(FaceName.data(), name.data(), std::min(name.size(), FaceName.size() - 1));
}

// --- cubic to quadratic --------------------------------------------------------

namespace {

// Appends pieces for one stretch of the cubic, halving it until a single quadratic is close
// enough. t0 and t1 say which part of the original cubic the stretch covers; they do not affect
// the geometry.
void SplitCubic(const double p0[2], const double p1[2], const double p2[2], const double p3[2], double t0,
                double t1, double tolerance, int depth, std::vector<QuadPiece>& out) {
    // The quadratic through the ends whose control is where both end tangents
    // of the cubic would meet on average; its distance from the cubic at the
    // same parameter is at most sqrt(3)/36 |p3 - 3 p2 + 3 p1 - p0|.
    const double dx = p3[0] - 3 * p2[0] + 3 * p1[0] - p0[0];
    const double dy = p3[1] - 3 * p2[1] + 3 * p1[1] - p0[1];
    // For the points (0,0), (0,100), (100,100), (100,0) the difference vector is (-200, 0), so the
    // error is about 9.62. Each halving divides that vector by 8, giving 1.20 and then 0.15, so a
    // tolerance of 1 ends with four pieces.
    const double error = std::sqrt(3.0) / 36.0 * std::hypot(dx, dy);
    // The depth limit ends the recursion even for a tolerance that halving cannot reach, such as
    // zero on a curve that is not exactly quadratic.
    if (error <= tolerance || depth >= 24) {
        // For the same four points the control is ((3 * 100 - 100) / 4, (3 * 200) / 4) = (50,
        // 150). Only the control and the end are stored, since a piece starts where the one before
        // it ended.
        out.push_back(QuadPiece{(3 * (p1[0] + p2[0]) - p0[0] - p3[0]) / 4, (3 * (p1[1] + p2[1]) - p0[1] - p3[1]) / 4,
                                p3[0], p3[1], t0, t1});
        return;
    }
    // Repeated midpoints (de Casteljau at one half) give the control points of both halves. Both
    // use the same mid, so neighbouring pieces meet exactly.
    double a[2], b[2], c[2], ab[2], bc[2], mid[2];
    for (int k = 0; k < 2; ++k) {
        a[k] = (p0[k] + p1[k]) / 2;
        b[k] = (p1[k] + p2[k]) / 2;
        c[k] = (p2[k] + p3[k]) / 2;
        ab[k] = (a[k] + b[k]) / 2;
        bc[k] = (b[k] + c[k]) / 2;
        mid[k] = (ab[k] + bc[k]) / 2;
    }
    const double tm = (t0 + t1) / 2;
    // The first half must go before the second: the pieces are stored in order along the curve,
    // and each takes its start from its predecessor.
    SplitCubic(p0, a, ab, mid, t0, tm, tolerance, depth + 1, out);
    SplitCubic(mid, bc, c, p3, tm, t1, tolerance, depth + 1, out);
}

}  // namespace

// The pieces cover the parameter range 0 to 1 without gaps, and there is at least one. The first
// starts at p0, which the caller has to know because it is not in the result.
std::vector<QuadPiece> CubicToQuadratics(const double p0[2], const double p1[2], const double p2[2],
                                         const double p3[2], double tolerance) {
    std::vector<QuadPiece> pieces;
    SplitCubic(p0, p1, p2, p3, 0.0, 1.0, tolerance, 0, pieces);
    return pieces;
}

// --- the engine ------------------------------------------------------------------

struct FontEngine::State {
    // Callers hold this before using StartFontconfig, Forget or FindPrivate, which do not lock by
    // themselves. It is not recursive, so a caller holding it must not call the engine's public
    // lookup or registration methods.
    std::mutex mutex;
    FT_Library library = nullptr;
    // The paths are kept so that they can be handed to fontconfig later: when it first starts, and
    // again after its application fonts have been cleared.
    std::vector<std::string> privateFonts;
    // The faces of the private fonts, as FreeType reads them: a face asked
    // for by one of these family names, in its style, is taken from there
    // without asking fontconfig (which then need not start at all).
    struct PrivateFace {
        std::string path;
        int index;
        std::string family;
        bool bold, italic;
    };
    std::vector<PrivateFace> privateFaces;
    bool fontconfigStarted = false;
    // What lookups found, until the set of fonts changes: family names, and
    // the face file and index chosen for a logical font and its characters.
    std::map<std::string, std::optional<std::string>> families;
    // Holds only choices made through fontconfig; a private face is found anew in privateFaces
    // each time.
    std::map<std::string, std::pair<std::string, int>> choices;
    void Forget() {
        families.clear();
        choices.clear();
    }
    // Starts fontconfig on first need, with the private fonts added.
    void StartFontconfig() {
        if (fontconfigStarted) return;
        if (!FcInit()) throw StreamError("cannot start fontconfig");
        // Set before the fonts are added; from here on, registering a font passes it to fontconfig
        // directly instead of leaving it for this loop.
        fontconfigStarted = true;
        for (const auto& path : privateFonts) FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()));
    }
    // The private face of a family in a style, if one was registered.
    const PrivateFace* FindPrivate(const std::string& family, bool bold, bool italic) const {
        // The result points into privateFaces, so it is good only while the lock is held and the
        // list is unchanged. Family names compare without regard to case, but the style must match
        // exactly: a bold request does not get a private regular face here.
        for (const auto& face : privateFaces) {
            if (strcasecmp(face.family.c_str(), family.c_str()) == 0 && face.bold == bold && face.italic == italic) {
                return &face;
            }
        }
        return nullptr;
    }
    // If FreeType fails to start, the exception leaves no engine behind, and the next call to
    // Instance tries again.
    State() {
        if (FT_Init_FreeType(&library) != 0) throw StreamError("cannot start FreeType");
    }
    ~State() {
        FT_Done_FreeType(library);
        if (fontconfigStarted) FcFini();  // hands back fontconfig's process-wide configuration
    }
};

FontEngine::FontEngine() : state_(std::make_shared<State>()) {}

FontEngine& FontEngine::Instance() {
    static FontEngine engine;
    return engine;
}

namespace {

// These deleters tie fontconfig's objects to unique_ptr, so they are released on early returns and
// when no font is found and an exception is thrown.
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct CharSetDeleter {
    void operator()(FcCharSet* s) const { FcCharSetDestroy(s); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

}  // namespace

// Gives the family's own spelling, whatever case the caller used, or nothing. Private faces are
// searched first, so a private family is found without starting fontconfig.
std::optional<std::string> FontEngine::FindFamily(const std::string& name) {
    if (name.empty()) return std::nullopt;
    std::lock_guard lock(state_->mutex);
    const auto known = state_->families.find(name);
    if (known != state_->families.end()) return known->second;
    // The entry is created empty before the search, so a miss is remembered too and the next
    // request for that name is answered from the map. The reference stays valid because std::map
    // does not move its elements.
    std::optional<std::string>& found = state_->families[name];
    for (const auto& face : state_->privateFaces) {
        if (strcasecmp(face.family.c_str(), name.c_str()) == 0) {
            found = face.family;
            return found;
        }
    }
    state_->StartFontconfig();
    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!fonts) return std::nullopt;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        // One font can carry several family names, so each is tried; the one that matches is
        // returned rather than the font's first.
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
            if (strcasecmp(reinterpret_cast<const char*>(family), name.c_str()) == 0) {
                found = std::string(reinterpret_cast<const char*>(family));
                return found;
            }
        }
    }
    return std::nullopt;
}

bool FontEngine::RegisterPrivateFont(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    // Every face in the file, as FreeType names it.
    std::vector<State::PrivateFace> faces;
    // The count starts at 1 only to let the first face open; that face then tells how many the
    // file has. A file with three faces is read at indexes 0, 1 and 2. A face that fails to open
    // ends the loop but keeps those already collected.
    for (FT_Long index = 0, count = 1; index < count; ++index) {
        FT_Face face = nullptr;
        if (FT_New_Face(state_->library, path.c_str(), index, &face) != 0) break;
        count = face->num_faces;
        // Bitmap-only faces and faces without a family name are left out, so a file holding
        // nothing else is refused.
        if (face->family_name && FT_IS_SCALABLE(face)) {
            faces.push_back({path, static_cast<int>(index), face->family_name,
                             (face->style_flags & FT_STYLE_FLAG_BOLD) != 0, (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0});
        }
        FT_Done_Face(face);
    }
    if (faces.empty()) return false;
    // A running fontconfig has to accept the file before anything is recorded, so a refusal leaves
    // the engine's lists as they were. When it is not running, StartFontconfig adds the path
    // later.
    if (state_->fontconfigStarted &&
        !FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()))) {
        return false;
    }
    state_->privateFonts.push_back(path);
    state_->privateFaces.insert(state_->privateFaces.end(), faces.begin(), faces.end());
    // Cached answers may be out of date now: a name recorded as missing could belong to the new
    // font.
    state_->Forget();
    return true;
}

void FontEngine::RemovePrivateFont(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    auto& fonts = state_->privateFonts;
    const auto found = std::find(fonts.begin(), fonts.end(), path);
    if (found == fonts.end()) return;
    fonts.erase(found);
    std::erase_if(state_->privateFaces, [&](const State::PrivateFace& face) { return face.path == path; });
    state_->Forget();
    // With fontconfig not started, the path was never passed to it, and dropping it from the lists
    // is enough.
    if (!state_->fontconfigStarted) return;
    // fontconfig forgets application fonts only all at once: forget them and
    // add back the ones still registered.
    FcConfigAppFontClear(nullptr);
    for (const auto& other : fonts) FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(other.c_str()));
}

// --- a selected face ---------------------------------------------------------------

struct SelectedFont::Face {
    FT_Face face = nullptr;
    std::shared_ptr<FontEngine::State> state;  // keeps the library alive
    FT_Library ownLibrary = nullptr;           // a copy's library, else none
    double scale = 1.0;                        // font units to 1024 units
    ~Face() {
        // The face goes before the library it was opened in, since closing a FreeType library also
        // destroys its faces. The state member is released after this body, so the shared library
        // is still there for a face opened in it.
        if (face) FT_Done_Face(face);
        if (ownLibrary) FT_Done_FreeType(ownLibrary);
    }
};

namespace {

// A null result means that Choose adds no language to the pattern.
const char* LanguageOfCharset(uint8_t charset) {
    switch (charset) {
        case 128:
            return "ja";
        case 129:
            return "ko";
        case 134:
            return "zh-cn";
        case 136:
            return "zh-tw";
        case 161:
            return "el";
        case 204:
            return "ru";
        default:
            return nullptr;
    }
}

// How many of the characters a candidate face covers.
size_t Coverage(FcPattern* font, std::u16string_view chars) {
    // The set still belongs to the font pattern, so it is not destroyed here.
    FcCharSet* set = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch) return 0;
    size_t covered = 0;
    // Repeated characters count each time, which keeps the total comparable with chars.size(): a
    // face with both letters of "AAB" scores 3 out of 3.
    for (char16_t unit : chars) covered += FcCharSetHasChar(set, unit) ? 1 : 0;
    return covered;
}

}  // namespace

SelectedFont::SelectedFont(const TLogFont& font, std::u16string_view neededChars) : face_(std::make_unique<Face>()) {
    FontEngine& engine = FontEngine::Instance();
    face_->state = engine.state_;
    const std::string family = font.Face();
    // This has to come before the lock below, because FindFamily takes the same mutex.
    const bool installed = engine.FindFamily(family).has_value();

    // Characters outside the surrogate range steer the choice of a substitute.
    std::u16string chars;
    for (char16_t unit : neededChars) {
        if (unit < 0xD800 || unit > 0xDFFF) chars += unit;
    }
    std::lock_guard lock(face_->state->mutex);
    // The key holds just what can change the choice. Weight is reduced to bold or not at 600, so
    // 400 and 500 share an entry; weight 700, upright, charset 204 gives the family followed by
    // "10 204" on the next line.
    std::string key = family + '\n' + std::to_string(font.Weight >= 600) + std::to_string(font.Italic != 0) + ' ' +
                      std::to_string(font.CharSet) + '\n';
    // The text steers the choice only when the family is missing, so only then does it belong in
    // the key. An installed family keeps one entry per style and charset, whatever the text.
    if (!installed) key.append(reinterpret_cast<const char*>(chars.data()), chars.size() * sizeof(char16_t));
    const auto known = face_->state->choices.find(key);
    const FontEngine::State::PrivateFace* own = face_->state->FindPrivate(family, font.Weight >= 600, font.Italic != 0);
    if (known != face_->state->choices.end()) {
        path_ = known->second.first;
        index_ = known->second.second;
    } else if (own) {
        // A private font's face, asked for by its own name.
        path_ = own->path;
        index_ = own->index;
    } else {
        face_->state->StartFontconfig();
        Choose(font, family, installed, chars);
        face_->state->choices.emplace(std::move(key), std::make_pair(path_, index_));
    }
    if (FT_New_Face(face_->state->library, path_.c_str(), index_, &face_->face) != 0) {
        // A null face tells the Face destructor that there is nothing to close when the exception
        // unwinds.
        face_->face = nullptr;
        throw StreamError("cannot open the font file \"" + path_ + "\"");
    }
    // An em of 2048 units gives 0.5 and one of 1000 gives 1.024. A face that reports no em size
    // keeps the scale of 1.
    if (face_->face->units_per_EM > 0) face_->scale = 1024.0 / face_->face->units_per_EM;
}

// Expects fontconfig to be started and the engine's lock to be held. It builds a request pattern,
// lets fontconfig complete it, and takes either the best match or the best-covering substitute.
void SelectedFont::Choose(const TLogFont& font, const std::string& family, bool installed, const std::u16string& chars) {
    Pattern pattern(FcPatternCreate());
    if (!family.empty()) FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, font.Weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, font.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (const char* lang = LanguageOfCharset(font.CharSet)) {
        FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    }
    if (!installed && !chars.empty()) {
        std::unique_ptr<FcCharSet, CharSetDeleter> set(FcCharSetCreate());
        // The pattern keeps its own reference to the set, so the local one may be released at the
        // end of this block.
        for (char16_t unit : chars) FcCharSetAddChar(set.get(), unit);
        FcPatternAddCharSet(pattern.get(), FC_CHARSET, set.get());
    }
    // Both substitutions have to run before matching: the first applies the configured rules, such
    // as family aliases, and the second fills in values still unset.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    Pattern chosen;
    FcResult result = FcResultNoMatch;
    if (installed || chars.empty()) {
        chosen.reset(FcFontMatch(nullptr, pattern.get(), &result));
    } else {
        // The substitute that covers the most of the characters, in
        // fontconfig's order of preference.
        std::unique_ptr<FcFontSet, FontSetDeleter> sorted(FcFontSort(nullptr, pattern.get(), FcTrue, nullptr, &result));
        FcPattern* best = nullptr;
        size_t bestCoverage = 0;
        for (int i = 0; sorted && i < sorted->nfont; ++i) {
            const size_t covered = Coverage(sorted->fonts[i], chars);
            // The first candidate is taken even if it covers nothing, and a later one must cover
            // strictly more to replace it. With 3, 5 and 5 of 6 characters covered, the second
            // wins, so ties follow fontconfig's preference.
            if (!best || covered > bestCoverage) best = sorted->fonts[i], bestCoverage = covered;
            if (covered == chars.size()) break;
        }
        // This makes a new pattern, so the choice survives the sorted set, which is destroyed at
        // the end of this block.
        if (best) chosen.reset(FcFontRenderPrepare(nullptr, pattern.get(), best));
    }
    FcChar8* file = nullptr;
    if (!chosen || FcPatternGetString(chosen.get(), FC_FILE, 0, &file) != FcResultMatch) {
        throw StreamError("no font found for \"" + family + "\"");
    }
    // The string belongs to the chosen pattern and is copied before that goes away.
    path_ = reinterpret_cast<const char*>(file);
    // The index stays 0 if the pattern does not name one.
    index_ = 0;
    FcPatternGetInteger(chosen.get(), FC_INDEX, 0, &index_);
}

// Leaves the object without an open face; OpenCopy fills it in before handing it out.
SelectedFont::SelectedFont(CopyKey) : face_(std::make_unique<Face>()) {}

// Defined here because destroying the unique_ptr needs the full Face type, which the header only
// declares.
SelectedFont::~SelectedFont() = default;

std::unique_ptr<SelectedFont> SelectedFont::OpenCopy() const {
    auto copy = std::make_unique<SelectedFont>(CopyKey{});
    copy->face_->state = face_->state;
    copy->path_ = path_;
    copy->index_ = index_;
    // FreeType needs separate libraries, or locking, for opening and closing faces on several
    // threads; a library per copy avoids sharing one.
    if (FT_Init_FreeType(&copy->face_->ownLibrary) != 0) {
        copy->face_->ownLibrary = nullptr;
        throw StreamError("cannot start FreeType");
    }
    // The file as this face holds it in memory (FreeType maps the file when
    // it can): read from there, the copy costs no second mapping, and the
    // pages both read are in memory once.
    const FT_Stream stream = face_->face->stream;
    FT_Error error = 0;
    // There is no base address when FreeType reads the file through a stream instead of from
    // memory; the copy then opens the path itself.
    if (stream && stream->base && stream->size > 0) {
        error = FT_New_Memory_Face(copy->face_->ownLibrary, stream->base, static_cast<FT_Long>(stream->size), index_,
                                   &copy->face_->face);
    } else {
        error = FT_New_Face(copy->face_->ownLibrary, path_.c_str(), index_, &copy->face_->face);
    }
    if (error != 0) {
        copy->face_->face = nullptr;
        throw StreamError("cannot open the font file \"" + path_ + "\"");
    }
    copy->face_->scale = face_->scale;
    return copy;
}

std::string SelectedFont::FamilyName() const {
    return face_->face->family_name ? face_->face->family_name : "";
}

// Index 0 is FreeType's answer for a character the face does not map.
bool SelectedFont::HasGlyph(char16_t unit) const { return FT_Get_Char_Index(face_->face, unit) != 0; }

TextMetrics SelectedFont::Metrics() const {
    FT_Face face = face_->face;
    double ascent = face->ascender;
    // The face stores the descent as a negative number below the baseline, while the metrics use a
    // positive distance.
    double descent = -face->descender;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF. The two Windows values replace the
    // face's own as a pair, and not when both are zero.
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent != 0 || os2->usWinDescent != 0)) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    }
    TextMetrics metrics;
    // With an em of 2048, ascent 1854 and descent 434 become 927 and 217, so the height is 1144
    // and the internal leading 120. The height is summed after rounding, so it always equals
    // ascent plus descent.
    metrics.Ascent = static_cast<int32_t>(std::nearbyint(ascent * face_->scale));
    metrics.Descent = static_cast<int32_t>(std::nearbyint(descent * face_->scale));
    metrics.Height = metrics.Ascent + metrics.Descent;
    metrics.InternalLeading = metrics.Height - 1024;
    return metrics;
}

// An unmapped unit yields the width of glyph 0, the missing-glyph shape; nothing is returned only
// when FreeType cannot supply the advance.
std::optional<int32_t> SelectedFont::AdvanceWidth(char16_t unit) const {
    FT_Fixed advance = 0;
    const FT_UInt glyph = FT_Get_Char_Index(face_->face, unit);
    if (FT_Get_Advance(face_->face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) return std::nullopt;
    // In the default rounding mode halves go to the even neighbour: at scale 0.5, advances of 1139
    // and 1141 both give 570.
    return static_cast<int32_t>(std::nearbyint(advance * face_->scale));
}

TextExtent SelectedFont::Extent(std::u16string_view text) const {
    TextExtent extent;
    // Each width is rounded before it is added, so the total equals the sum of the single
    // advances, with no kerning. A unit without an advance adds nothing.
    for (char16_t unit : text) extent.Width += AdvanceWidth(unit).value_or(0);
    extent.Height = Metrics().Height;
    return extent;
}

namespace {

// Writes the native outline format.
class NativeWriter : public NativeOutlineSink {
public:
    // Writes into the caller's vector, discarding its contents; the vector has to outlive the
    // writer.
    explicit NativeWriter(std::vector<uint8_t>& out) : bytes_(out) { bytes_.clear(); }

    void StartContour(TFixed x, TFixed y) override {
        contourStart_ = bytes_.size();
        Put32(0);  // size, patched by EndContour
        Put32(24);  // polygon type
        PutFixed(x);
        PutFixed(y);
        recordStart_ = 0;
    }
    // Consecutive lines share one record. Two of them take 4 bytes of record header and 16 bytes
    // of points, with a count of 2.
    void Line(TFixed x, TFixed y) override {
        Record(nativeLine);
        PutFixed(x);
        PutFixed(y);
        Count(1);
    }
    // One spline record: controls with implied on-curve midpoints, then its end.
    void Spline(std::span<const std::pair<TFixed, TFixed>> points) override {
        recordStart_ = 0;  // splines never continue an earlier record
        Record(nativeQSpline);
        for (const auto& [x, y] : points) {
            PutFixed(x);
            PutFixed(y);
        }
        Count(static_cast<uint16_t>(points.size()));
        recordStart_ = 0;
    }
    void EndContour() override {
        // Measured from the first header byte, so the header is included: a contour with a single
        // line has 16 + 4 + 8 = 28 bytes.
        const auto size = static_cast<uint32_t>(bytes_.size() - contourStart_);
        std::memcpy(bytes_.data() + contourStart_, &size, 4);
    }

private:
    void Record(uint16_t type) {
        // An open record of the same type is continued; otherwise a new one starts with a count of
        // zero, which Count raises afterwards.
        if (recordStart_ != 0 && recordType_ == type) return;
        recordStart_ = bytes_.size();
        recordType_ = type;
        Put16(type);
        Put16(0);
    }
    void Count(uint16_t more) {
        uint16_t count = 0;
        // The count lies 2 bytes into the record, after the type, and is updated in place.
        std::memcpy(&count, bytes_.data() + recordStart_ + 2, 2);
        count = static_cast<uint16_t>(count + more);
        std::memcpy(bytes_.data() + recordStart_ + 2, &count, 2);
    }
    void Put16(uint16_t v) {
        bytes_.push_back(static_cast<uint8_t>(v));
        bytes_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void Put32(uint32_t v) {
        Put16(static_cast<uint16_t>(v));
        Put16(static_cast<uint16_t>(v >> 16));
    }
    void PutFixed(TFixed f) {
        // Fraction first, then integer part, which together form one little-endian 16.16 number:
        // 1.5 is written as 00 80 01 00, and -0.25 as 00 C0 FF FF.
        Put16(f.Fract);
        Put16(static_cast<uint16_t>(f.Value));
    }

    std::vector<uint8_t>& bytes_;
    size_t contourStart_ = 0;
    // Zero means that no record is open. It cannot be confused with a real offset, because the
    // first contour header occupies the start of the vector.
    size_t recordStart_ = 0;
    uint16_t recordType_ = 0;
};

}  // namespace

std::vector<uint8_t> SelectedFont::NativeOutline(char16_t unit, const TMat2& transform) const {
    std::vector<uint8_t> out;
    NativeWriter writer(out);
    NativeOutline(unit, transform, writer);
    return out;
}

void SelectedFont::NativeOutline(char16_t unit, const TMat2& transform, NativeOutlineSink& sink) const {
    FaceOutline outline;
    // The sink gets no calls at all when there is no outline, which is why the byte version then
    // returns an empty vector.
    if (!LoadOutline(unit, outline)) return;
    OutlineWalkScratch scratch;
    WalkOutline(outline, face_->scale, transform, sink, scratch);
}

double SelectedFont::Scale() const { return face_->scale; }

// Copies the points out of the face's glyph slot, which the next load on the same face overwrites.
// An unmapped unit loads glyph 0, and a glyph with an empty outline, such as a space, still
// returns true.
bool SelectedFont::LoadOutline(char16_t unit, FaceOutline& outline) const {
    outline.Points.clear();
    outline.ContourEnds.clear();
    FT_Face face = face_->face;
    const FT_UInt glyph = FT_Get_Char_Index(face, unit);
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    const FT_Outline& loaded = face->glyph->outline;
    const auto points = static_cast<size_t>(std::max<short>(loaded.n_points, 0));
    outline.Points.resize(points);
    for (size_t i = 0; i < points; ++i) {
        FaceOutline::Point& p = outline.Points[i];
        p.X = loaded.points[i].x;
        p.Y = loaded.points[i].y;
        // The tag byte also carries other flags; the macro keeps just the bits that tell the
        // point's kind.
        const int tag = FT_CURVE_TAG(loaded.tags[i]);
        p.Kind = tag == FT_CURVE_TAG_CONIC   ? FaceOutline::conic
                 : tag == FT_CURVE_TAG_CUBIC ? FaceOutline::cubic
                                             : FaceOutline::onCurve;
    }
    for (short c = 0; c < loaded.n_contours; ++c) {
        // A negative end would become a huge index when converted to size_t, so the list stops
        // there. For a square followed by a triangle the ends are 3 and 6.
        if (loaded.contours[c] < 0) break;
        outline.ContourEnds.push_back(static_cast<size_t>(loaded.contours[c]));
    }
    return true;
}

}  // namespace marblewick
