/*
 * Creates text characters for a movie and writes each one as an editable field or as fixed runs of
 * glyphs. The movie's functions scale the coordinates, give out the character ID and register the
 * text; the setters then keep the text, its layout flags and its font in step. The font is shared
 * state, since setting text or layout changes it too. The choice between the two output forms is
 * made from Dynamic at writing time, so it can still change until then.
 */
#include <marblewick/swf/movie/flash_text.h>

#include <marblewick/platform/errors.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <unordered_map>

#include "platform/code_page.h"
#include <marblewick/swf/movie/flash_font.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/tags/edit_text.h>
#include <marblewick/swf/tags/text_tags.h>

namespace marblewick {

// --- the movie's text operations ---------------------------------------------------

TFlashText* TFlashMovie::AddText(const std::u16string& text, uint32_t color, TFlashFont* font, int32_t left,
                                 int32_t top, int32_t right, int32_t bottom) {
    // Each coordinate is widened to 64 bits before scaling. With a multiplier of 20, a left edge
    // of 100 becomes 2000.
    if (PixelUnits) {
        auto twips = [this](int32_t v) { return static_cast<int32_t>(static_cast<int64_t>(v) * PixelMultiplier); };
        left = twips(left), top = twips(top), right = twips(right), bottom = twips(bottom);
    }
    // The constructor throws on a null font, before an ID is used up or the movie's lists are
    // touched.
    auto created = std::make_unique<TFlashText>(text, color, font, left, top, right, bottom);
    created->SetCharacterID(static_cast<int16_t>(NextCharacterID));
    created->SetOwner(this);
    // AddObject takes over the object, so the text list and the caller get a borrowed pointer.
    auto* added = static_cast<TFlashText*>(AddObject(std::move(created)));
    Texts().Add(added);
    ++NextCharacterID;
    return added;
}

TFlashText* TFlashMovie::AddDynamicText(const std::string& variableName, const std::u16string& text, uint32_t color,
                                        TFlashFont* font, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // AddText builds the text while it is still static, which marks the font for static use. The
    // usage from before is saved here and put back below with just the dynamic flag added, so a
    // font that static texts already use keeps that mark.
    const uint8_t usage = font ? font->Usage : 0;
    TFlashText* added = AddText(text, color, font, left, top, right, bottom);
    added->SetDynamic(true);
    font->Usage = usage | usageDynamicText;
    added->VariableName = variableName;
    return added;
}

// --- TFlashText --------------------------------------------------------------------------

TFlashText::TFlashText(const std::u16string& text, uint32_t color, TFlashFont* font, int32_t left, int32_t top,
                       int32_t right, int32_t bottom) {
    if (!font) throw ValueError("a text needs a font");
    // The font must come before the two texts, because their setters register characters only with
    // a font that is already set.
    SetFont(font);
    SetWideText(text);
    SetAnsiText(Utf16ToAnsi(text));
    GetColor().SetRGBA(color);
    Bounds.FromTRect(TRect{left, top, right, bottom});
    X = left;
    Y = top;
    AtPoint = false;
    // Taken from the font as it stands, without the unit factor that SetHeight applies.
    Height = font->Size;
    UseOutlines = !font->DeviceFont;
}

uint8_t TFlashText::RequiredVersion() const {
    if (!Dynamic) return 3;
    return AutoSize ? 6 : 4;  // the field's auto-size flag needs version 6
}

void TFlashText::SetFont(TFlashFont* font) {
    Font = font;
    if (font) font->Usage |= Dynamic ? usageDynamicText : usageStaticText;
}

// The font is given the characters before the text is stored. Text equal to the stored one returns
// early and does not reach the font again.
void TFlashText::SetWideText(const std::u16string& text) {
    if (text == WideText) return;
    if (Font) Font->AddWideText(text);
    WideText = text;
}

void TFlashText::SetAnsiText(const std::string& text) {
    if (text == AnsiText) return;
    if (Font) Font->AddAnsiText(text);
    AnsiText = text;
}

// Turning this on clears ReadOnly and NoSelect, so a caller who wants either must set it
// afterwards. Turning it off leaves both alone.
void TFlashText::SetDynamic(bool on) {
    if (on) ReadOnly = false, NoSelect = false;
    Dynamic = on;
}

// HTML needs an editable field, so it forces Dynamic on, but without clearing ReadOnly or
// NoSelect. Switching HTML off does not make the text static again.
void TFlashText::SetHTML(bool on) {
    if (on) Dynamic = true;
    HTML = on;
}

void TFlashText::SetHasLayout(bool on) {
    if (Font) Font->SetLayout(on);
    HasLayout = on;
}

// Like the indent, leading and margin setters, this switches layout on as a side effect, because
// WriteDynamic passes these values on only when HasLayout is set.
void TFlashText::SetAlign(uint8_t align) {
    SetHasLayout(true);
    Align = align;
}

// Kept in scaled units and divided back by the getter: with a factor of 20, an indent of 5 is
// stored as 100 and read as 5. Leading and margins work the same way.
void TFlashText::SetIndent(int32_t value) {
    SetHasLayout(true);
    Indent = value * UnitFactor();
}

void TFlashText::SetLeading(int32_t value) {
    SetHasLayout(true);
    Leading = value * UnitFactor();
}

void TFlashText::SetLeftMargin(int32_t value) {
    SetHasLayout(true);
    LeftMargin = value * UnitFactor();
}

void TFlashText::SetRightMargin(int32_t value) {
    SetHasLayout(true);
    RightMargin = value * UnitFactor();
}

int32_t TFlashText::GetIndent() const { return Indent / UnitFactor(); }
int32_t TFlashText::GetLeading() const { return Leading / UnitFactor(); }
int32_t TFlashText::GetLeftMargin() const { return LeftMargin / UnitFactor(); }
int32_t TFlashText::GetRightMargin() const { return RightMargin / UnitFactor(); }

void TFlashText::SetHeight(uint16_t height) { Height = static_cast<uint16_t>(height * UnitFactor()); }

uint16_t TFlashText::GetHeight() const { return static_cast<uint16_t>(Height / UnitFactor()); }

void TFlashText::SetMaxLength(int32_t length) {
    HasMaxLength = true;
    MaxLength = length;
}

// Asking for the colour marks it as set, even if the caller only reads it. Code that must not
// change HasColor uses Color directly, as WriteDynamic does.
TSWFRGBA& TFlashText::GetColor() {
    HasColor = true;
    return Color;
}

// Created on first request; Assign tests matrix_ itself so that copying does not create one
// needlessly.
TSWFMatrix& TFlashText::GetMatrix() {
    if (!matrix_) matrix_ = std::make_unique<TSWFMatrix>();
    return *matrix_;
}

void TFlashText::Assign(const TBasedSWFObject& source) {
    TFlashVisualObject::Assign(source);
    const auto& other = dynamic_cast<const TFlashText&>(source);
    SetAlign(other.Align);
    AutoSize = other.AutoSize;
    Border = other.Border;
    Bounds.Assign(other.Bounds);
    // Has to run before ReadOnly and NoSelect are copied, since turning Dynamic on clears both.
    SetDynamic(other.Dynamic);
    // The font is shared only between texts of the same owner; otherwise this text keeps the font
    // it has.
    if (Owner == other.Owner) Font = other.Font;
    // SetAlign has just switched layout on, so the source's real state is put back here. The
    // setters below would switch it on again, hence the test around them.
    SetHasLayout(other.HasLayout);
    if (other.HasLayout) {
        // Read through the source's getter and stored through this object's setter, so each side
        // applies its own unit factor.
        SetIndent(other.GetIndent());
        SetRightMargin(other.GetRightMargin());
        SetLeftMargin(other.GetLeftMargin());
        SetLeading(other.GetLeading());
    }
    SetHTML(other.HTML);
    if (other.matrix_) GetMatrix().Assign(*other.matrix_);
    Multiline = other.Multiline;
    NoSelect = other.NoSelect;
    IsPassword = other.IsPassword;
    X = other.X;
    Y = other.Y;
    ReadOnly = other.ReadOnly;
    SetAnsiText(other.AnsiText);
    SetHeight(other.GetHeight());
    UseOutlines = other.UseOutlines;
    VariableName = other.VariableName;
    WordWrap = other.WordWrap;
    HasColor = other.HasColor;
    if (other.HasColor) Color.Assign(other.Color);
    HasMaxLength = other.HasMaxLength;
    if (other.HasMaxLength) SetMaxLength(other.MaxLength);
}

void TFlashText::WriteTag(TBitsEngine& engine) {
    if (Dynamic) {
        WriteDynamic(engine);
    } else {
        WriteStatic(engine);
    }
}

void TFlashText::WriteDynamic(TBitsEngine& engine) {
    TSWFDefineEditText tag;
    tag.CharacterID = static_cast<uint16_t>(GetCharacterID());
    if (AtPoint) {
        // A text at a point has no box of its own, so an empty rectangle at X, Y is written.
        tag.Bounds.FromTRect(TRect{X, Y, X, Y});
    } else {
        tag.Bounds.Assign(Bounds);
    }
    tag.AutoSize = AutoSize;
    tag.Border = Border;
    tag.HTML = HTML;
    tag.Multiline = Multiline;
    tag.NoSelect = NoSelect;
    tag.ReadOnly = ReadOnly;
    tag.WordWrap = WordWrap;
    tag.Password = IsPassword;
    // A font that is not a device font forces outlines on, whatever this text's own flag says.
    tag.UseOutlines = UseOutlines || (Font && !Font->DeviceFont);
    if (Font) {
        tag.HasFont = true;
        tag.FontID = static_cast<uint16_t>(Font->GetCharacterID());
        tag.FontHeight = Height;
    }
    if (HasColor) tag.GetTextColor().SetRGBA(Color.ToRGBA());
    if (HasMaxLength) {
        tag.HasMaxLength = true;
        tag.MaxLength = static_cast<uint16_t>(MaxLength);
    }
    if (HasLayout) {
        tag.HasLayout = true;
        tag.Align = Align;
        tag.LeftMargin = static_cast<uint16_t>(LeftMargin);
        tag.RightMargin = static_cast<uint16_t>(RightMargin);
        tag.Indent = static_cast<uint16_t>(Indent);
        tag.Leading = static_cast<int16_t>(Leading);
    }
    tag.VariableName = VariableName;
    // The font decides which text is used, with no fallback to the other one. Without a font, the
    // ANSI text is taken and converted to UTF-8.
    if (Font && Font->NeedsWideCodes()) {
        if (!WideText.empty()) tag.HasText = true, tag.WideInitialText = WideText;
    } else if (!AnsiText.empty()) {
        tag.HasText = true;
        tag.InitialText = AnsiToUtf8(AnsiText);
    }
    tag.WriteTag(engine);
}

void TFlashText::WriteStatic(TBitsEngine& engine) {
    std::u16string codes;
    if (!WideText.empty()) {
        codes = WideText;
    } else {
        // The step through unsigned char stops bytes above 127 from being sign-extended: 0xE9
        // becomes 0x00E9, not 0xFFE9.
        for (char c : AnsiText) codes += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    // With no text, no tag at all is written for this character.
    if (codes.empty()) return;

    // DefineText colours carry no alpha, so a translucent text needs DefineText2.
    const bool alpha = GetColor().A < 255;
    std::unique_ptr<TSWFDefineText> tag =
        alpha ? std::make_unique<TSWFDefineText2>() : std::make_unique<TSWFDefineText>();
    Font->LoadGlyphs();
    tag->CharacterID = static_cast<uint16_t>(GetCharacterID());

    TRect r = Bounds.ToTRect();
    if (AtPoint) {
        const auto extent = WideText.empty() ? Font->MeasureAnsiText(AnsiText) : Font->MeasureWideText(WideText);
        r = TRect{X, Y, X + extent.Width, Y + extent.Height};
        // X is the left edge by default, the right edge for Align 1 and the middle for 2 and 3.
        // With X 1000 and a width of 300, the box runs from 1000 to 1300, 700 to 1000, or 850 to
        // 1150.
        int32_t shift = 0;
        if (Align == 1) shift = -extent.Width;
        if (Align == 2 || Align == 3) shift = -(extent.Width / 2);
        r.Left += shift, r.Right += shift;
    }
    // Record offsets are 16-bit: a text placed further out than they reach
    // is laid out from its own corner, and the matrix carries it there.
    const auto fits16 = [](int64_t v) { return v >= INT16_MIN && v <= INT16_MAX; };
    const int32_t ascent = Font->ScaleToSize(Font->Ascent);
    int32_t originX = 0, originY = 0;
    // Top plus ascent is tested because that sum becomes the Y offset. All edges move together:
    // left 40000 and right 42000 become 0 and 2000, with 40000 going into the matrix.
    if (!fits16(r.Left) || !fits16(r.Right) || !fits16(int64_t{r.Top} + ascent) || !fits16(r.Bottom)) {
        originX = r.Left, originY = r.Top;
        r = TRect{0, 0, r.Right - r.Left, r.Bottom - r.Top};
    }
    tag->TextBounds.FromTRect(r);
    tag->TextMatrix.Assign(GetMatrix());
    if (originX || originY) tag->TextMatrix.TranslateBefore(originX, originY);
    tag->GlyphBits = 0;
    tag->AdvanceBits = 0;

    std::unordered_map<const TFlashChar*, uint16_t> index;
    const std::vector<TFlashChar*> order = Font->WrittenOrder();
    // Text records refer to glyphs by their position in the written font, so the indices must come
    // from the same order.
    for (size_t i = 0; i < order.size(); ++i) index[order[i]] = static_cast<uint16_t>(i);

    // All glyphs go on one line; a record holds at most 255 of them, and each
    // further record starts where the one before it ended.
    int32_t x = r.Left;
    TSWFTextRecord* record = nullptr;
    for (char16_t code : codes) {
        const TFlashChar* glyph = Font->FindChar(code);
        // A character the font lacks is left out and takes up no width.
        if (!glyph) continue;
        if (!record || record->GlyphEntries.size() == kGlyphsPerRecord) {
            tag->TextRecords.push_back(std::make_unique<TSWFTextRecord>());
            record = tag->TextRecords.back().get();
            if (tag->TextRecords.size() == 1) {
                // Font, colour, height and baseline are stated once; later records inherit them
                // and set only their X offset.
                record->SetFontID(static_cast<uint16_t>(Font->GetCharacterID()));
                record->GetTextColor().Assign(Color);
                record->SetTextHeight(Font->Size);
                record->SetYOffset(ascent + r.Top);
                if (r.Left != 0) record->SetXOffset(r.Left);
            } else {
                // The shift above covers the box, not the running position. From 0 with advances
                // of 200, the second record would start at 255 * 200 = 51000, past 32767, so this
                // throws.
                if (!fits16(x)) {
                    throw ValueError("DefineText " + std::to_string(GetCharacterID()) + ", TextRecords[" +
                                     std::to_string(tag->TextRecords.size() - 1) + "] XOffset: the line reaches " +
                                     std::to_string(x) + " twips from its start, more than a text record can state");
                }
                record->SetXOffset(x);
            }
        }
        TSWFGlyphEntry entry;
        entry.GlyphIndex = index[glyph];
        entry.GlyphAdvance = Font->ScaleToSize(glyph->Advance) + CharSpacing;
        record->GlyphEntries.push_back(entry);
        x += entry.GlyphAdvance;
        // One bit width serves all entries of the tag, so it grows to fit the largest. Advances
        // are counted as signed because spacing can make them negative.
        tag->GlyphBits = static_cast<uint8_t>(std::max(tag->GlyphBits, static_cast<uint8_t>(UnsignedBitCount(entry.GlyphIndex))));
        tag->AdvanceBits =
            static_cast<uint8_t>(std::max(tag->AdvanceBits, static_cast<uint8_t>(SignedBitCount(entry.GlyphAdvance))));
    }
    tag->WriteTag(engine);
}

}  // namespace marblewick
