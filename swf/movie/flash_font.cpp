#include <marblewick/swf/movie/flash_font.h>

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>

#include <marblewick/platform/byte_stream.h>
#include "platform/code_page.h"
#include "platform/font_engine.h"
#include "swf/core/rounding.h"
#include <marblewick/swf/movie/flash_movie.h>
#include "swf/movie/font_reader.h"
#include "swf/movie/glyph_shape.h"

namespace marblewick {
namespace {

// The code unit a code stands for: itself above 255, else the system code
// page's character for that byte.
uint16_t KeyOf(uint16_t code) { return code > 255 ? code : AnsiCharToUtf16(static_cast<unsigned char>(code)); }

}  // namespace

// --- TFlashChar ----------------------------------------------------------------

// Most glyphs of a large font are never drawn into Records (a write of the
// font reads them straight into the form it writes), so their opening record
// waits for the first drawing.
TFlashChar::TFlashChar(uint16_t code) : Edges(Records, TFlashEdges::OpenLater) { SetCode(code); }

void TFlashChar::SetCode(uint16_t code) {
    Code = code;
    Unicode = KeyOf(code);
}

void TFlashChar::Assign(const TFlashChar& source) {
    Code = source.Code;
    Loaded = source.Loaded;
    if (source.Loaded) {
        Advance = source.Advance;
        KerningRecord = source.KerningRecord;
        // The source's records, its opening record among them once it has one.
        Edges.Clear(TFlashEdges::OpenLater);
        if (source.Edges.Opened()) {
            Edges.Open();
            Records.clear();
        }
        CopyShapeRecords(source.Records, Records);
        OutlineFromFace = source.OutlineFromFace;
    }
}

bool TFlashChar::Undrawn() const {
    if (!Edges.Opened()) return Records.empty() && Edges.PenX == 0 && Edges.PenY == 0;
    if (Records.size() != 1) return false;
    const auto* change = dynamic_cast<const TSWFStyleChangeRecord*>(Records.front().get());
    return change && !change->StateMoveTo && !change->StateNewStyles && Edges.PenX == 0 && Edges.PenY == 0;
}

namespace {

// Loads, for a write of the font, every glyph not loaded yet: drawn ones into
// Records, undrawn ones only for this write (their outlines from the face).
// Returns the written shapes of the glyphs whose outline comes from the face,
// in the order given.
WrittenShapes LoadForWriting(TFlashFont& font, const std::vector<TFlashChar*>& order) {
    std::vector<TFlashChar*> fromFace, drawn;
    for (TFlashChar* glyph : order) {
        if (glyph->Loaded ? glyph->OutlineFromFace : glyph->Undrawn()) {
            fromFace.push_back(glyph);
        } else if (!glyph->Loaded) {
            drawn.push_back(glyph);
        }
    }
    if (fromFace.empty() && drawn.empty()) return {};
    const SelectedFont face(MakeLogFont(font), font.CharUnits());
    font.LoadedFace = face.FamilyName();
    for (TFlashChar* glyph : drawn) LoadGlyph(face, *glyph);
    return LoadWrittenShapes(face, fromFace);
}

}  // namespace

// --- the movie's AddFont -------------------------------------------------------------

TFlashFont* TFlashMovie::AddFont() {
    auto font = std::make_unique<TFlashFont>();
    font->SetCharacterID(static_cast<int16_t>(NextCharacterID));
    font->SetOwner(this);
    auto* added = static_cast<TFlashFont*>(AddObject(std::move(font)));
    Fonts().Add(added);
    ++NextCharacterID;
    return added;
}

// --- TFlashFont ------------------------------------------------------------------------

TFlashFont::TFlashFont() = default;

const std::vector<TFlashChar*>& TFlashFont::Chars() const {
    if (!orderValid_) {
        order_.clear();
        order_.reserve(chars_.size());
        for (const auto& [key, glyph] : chars_) order_.push_back(glyph.get());
        orderValid_ = true;
    }
    return order_;
}

std::u16string TFlashFont::CharUnits() const {
    std::u16string units;
    units.reserve(chars_.size());
    for (const auto& [unit, glyph] : chars_) units += static_cast<char16_t>(unit);
    return units;
}

bool TFlashFont::AddChar(uint16_t code) {
    if (code > 255) WideCodesNeeded = true;
    const auto [where, added] = chars_.try_emplace(KeyOf(code));
    if (added) {
        where->second = std::make_unique<TFlashChar>(code);
        orderValid_ = false;
    }
    return added;
}

void TFlashFont::AddAnsiText(std::string_view text) {
    // Each byte stands for a character of its own: which comes first makes
    // no difference, so each distinct byte is added once.
    std::array<bool, 256> seen{};
    for (char c : text) seen[static_cast<unsigned char>(c)] = true;
    for (int byte = 0; byte < 256; ++byte) {
        if (seen[byte]) AddChar(static_cast<uint16_t>(byte));
    }
}

void TFlashFont::AddWideText(std::u16string_view text) {
    if (text.size() < 256) {
        for (const char16_t unit : text) AddChar(unit);
        return;
    }
    // Units from 0x80 to 0x9F stand for the code page's characters there,
    // which other units may stand for too: the first to come gives the
    // glyph its code, so such a text is added in its order.
    std::vector<uint64_t> seen(65536 / 64);
    for (const char16_t unit : text) {
        if (unit >= 0x80 && unit < 0xA0) {
            for (const char16_t each : text) AddChar(each);
            return;
        }
        seen[unit >> 6] |= uint64_t{1} << (unit & 63);
    }
    // Otherwise each unit stands for itself: the distinct ones, in order,
    // each inserted beside the glyph after it, found by walking along the
    // glyphs there are.
    auto next = chars_.begin();
    for (size_t word = 0; word < seen.size(); ++word) {
        for (uint64_t bits = seen[word]; bits != 0; bits &= bits - 1) {
            const auto unit = static_cast<uint16_t>(word * 64 + static_cast<size_t>(std::countr_zero(bits)));
            if (unit > 255) WideCodesNeeded = true;
            while (next != chars_.end() && next->first < unit) ++next;
            if (next != chars_.end() && next->first == unit) continue;
            chars_.emplace_hint(next, unit, std::make_unique<TFlashChar>(unit));
            orderValid_ = false;
        }
    }
}

TFlashChar* TFlashFont::FindChar(uint16_t code) const {
    // Glyphs are unique by the code unit they stand for, so this finds the
    // glyph of a code also when it was added in its other form (a byte and
    // its UTF-16 unit).
    const auto found = chars_.find(KeyOf(code));
    return found == chars_.end() ? nullptr : found->second.get();
}

std::vector<TFlashChar*> TFlashFont::WrittenOrder() const {
    std::vector<TFlashChar*> order = Chars();
    if (!WritesWideCodes()) {
        std::stable_sort(order.begin(), order.end(),
                         [](const TFlashChar* a, const TFlashChar* b) { return (a->Code & 0xFF) < (b->Code & 0xFF); });
    }
    return order;
}

void TFlashFont::LoadGlyphs() {
    if (chars_.empty()) return;
    ReadMetrics(*this);
    const SelectedFont face(MakeLogFont(*this), CharUnits());
    LoadedFace = face.FamilyName();
    for (TFlashChar* glyph : Chars()) {
        if (!glyph->Loaded || glyph->OutlineFromFace) {
            LoadGlyph(face, *glyph);
            glyph->OutlineFromFace = false;
        }
    }
}

int32_t TFlashFont::ScaleToSize(int32_t value) const { return RoundToInt32(value / 1024.0 * Size); }

TFlashFont::Extent TFlashFont::MeasureAnsiText(std::string_view text) const { return MeasureWideText(AnsiToUtf16(text)); }

TFlashFont::Extent TFlashFont::MeasureWideText(std::u16string_view text) const {
    const SelectedFont face(MakeLogFont(*this), CharUnits());
    const TextExtent extent = face.Extent(text);
    return Extent{ScaleToSize(extent.Width), ScaleToSize(extent.Height)};
}

void TFlashFont::SetCharset(uint8_t code) {
    if (code == Charset) return;
    Charset = code;
    switch (code) {
        case 0:
        case 2:
            LanguageCode = 0, Encoding = 0;
            break;
        case 1:
            LanguageCode = 0, Encoding = 2;
            break;
        case 128:
            LanguageCode = 2, Encoding = 1;
            break;
        case 129:
            LanguageCode = 3;
            break;
        case 134:
            LanguageCode = 4;
            break;
        case 136:
            LanguageCode = 5;
            break;
        default:
            LanguageCode = 64, Encoding = 2;
            break;
    }
}

void TFlashFont::SetLayout(bool on) {
    if (on && !Layout) ReadMetrics(*this);
    Layout = on;
}

void TFlashFont::Assign(const TBasedSWFObject& source) {
    TFlashIDObject::Assign(source);
    const auto& other = dynamic_cast<const TFlashFont&>(source);
    DeviceFont = other.DeviceFont;
    Bold = other.Bold;
    Encoding = other.Encoding;
    Ascent = other.Ascent;
    SetCharset(other.Charset);
    Descent = other.Descent;
    Leading = other.Leading;
    SetLayout(other.Layout);
    Kerning = other.Kerning;
    Italic = other.Italic;
    LanguageCode = other.LanguageCode;
    Name = other.Name;
    LoadedFace = other.LoadedFace;
    Size = other.Size;
    SmallText = other.SmallText;
    Usage = other.Usage;
    for (const TFlashChar* glyph : other.Chars()) {
        if (AddChar(glyph->Code)) FindChar(glyph->Code)->Assign(*glyph);
    }
}

void TFlashFont::WriteTag(TBitsEngine& engine) {
    TSWFDefineFont2 tag;
    tag.FontID = static_cast<uint16_t>(GetCharacterID());
    tag.FontFlagsHasLayout = Layout || (Usage & usageDynamicText);
    tag.FontFlagsShiftJIS = Encoding == 1;
    tag.FontFlagsSmallText = SmallText;
    tag.FontFlagsANSI = Encoding == 0;
    tag.FontFlagsWideOffsets = false;
    tag.FontFlagsWideCodes = WritesWideCodes();
    tag.FontFlagsItalic = Italic;
    tag.FontFlagsBold = Bold;
    tag.LanguageCode = LanguageCode;
    tag.FontName = Name;
    const bool withGlyphs = (!DeviceFont || (Usage & usageStaticText)) && !chars_.empty();
    const std::vector<TFlashChar*> order = withGlyphs ? WrittenOrder() : std::vector<TFlashChar*>();
    // Loading the glyphs reads the metrics again, from the face that has the
    // characters; the layout block takes them from there. The shapes read
    // from the face are held until the tag is written.
    WrittenShapes fromFace;
    if (withGlyphs) {
        ReadMetrics(*this);
        fromFace = LoadForWriting(*this, order);
    }
    if (tag.FontFlagsHasLayout) {
        tag.FontAscent = static_cast<uint16_t>(Ascent);
        tag.FontDescent = static_cast<uint16_t>(Descent);
        tag.FontLeading = Leading;
    }
    // Glyphs drawn into Records are written from there, the others as read
    // from the face.
    std::vector<std::vector<uint8_t>> fromRecords;
    if (withGlyphs) {
        for (TFlashChar* glyph : order) {
            if (!glyph->OutlineFromFace) {
                glyph->Edges.Open();
                fromRecords.push_back(EncodeFont2Glyph(glyph->Records));
            }
        }
        size_t nextRecords = 0, nextFace = 0;
        uint64_t offsetsEnd = 2 * (uint64_t{order.size()} + 1);
        for (TFlashChar* glyph : order) {
            const std::span<const uint8_t> shape =
                glyph->OutlineFromFace ? fromFace.Of(nextFace++) : std::span<const uint8_t>(fromRecords[nextRecords++]);
            tag.WrittenGlyphShapes.push_back(shape);
            offsetsEnd += shape.size();
            tag.CodeTable.push_back(tag.FontFlagsWideCodes ? glyph->Unicode : glyph->Code);
            if (tag.FontFlagsHasLayout) {
                tag.FontAdvanceTable.push_back(static_cast<int16_t>(glyph->Advance));
                tag.FontBoundsTable.emplace_back();
                if (Kerning) tag.KerningTable.push_back(glyph->KerningRecord);
            }
        }
        // 16-bit offsets unless the glyphs need more.
        tag.FontFlagsWideOffsets = offsetsEnd > 0xFFFF;
        // A large font goes into a movie's body in one piece: room for it, and
        // some for what follows, at once.
        if (auto* memory = dynamic_cast<MemoryStream*>(&engine.Stream)) {
            const uint64_t size = memory->Size() + 2 * offsetsEnd + 8 * order.size() + 1024;
            memory->Reserve(size + size / 4);
        }
    }
    tag.WriteTag(engine);
}

}  // namespace marblewick
