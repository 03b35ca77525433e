/*
 * Carries strings, rectangles, colours and transforms through a FieldVisitor by name, with the
 * same code for both directions: a visitor that is Building fills the value, otherwise it is shown
 * the value. Strings pass through CodedText or CodedTexts, which turn stored bytes into readable
 * text and back, and call Lossy when that round trip would change the bytes. Presence flags are
 * visited ahead of the values they govern.
 */
#include <marblewick/swf/core/field_visitor.h>

#include "platform/code_page.h"

namespace marblewick {
namespace {

std::string ShownText(const std::string& bytes, TextCoding coding) {
    switch (coding) {
        case TextCoding::Ansi:
            return AnsiToUtf8(bytes);
        case TextCoding::Utf8:
            return Utf16ToUtf8(Utf8ToUtf16(bytes));
        default:
            // Bytes that are not UTF-8 are read as ANSI, so a string of either kind gives text.
            return IsUtf8(bytes) ? bytes : AnsiToUtf8(bytes);
    }
}

std::string StoredBytes(const std::string& text, TextCoding coding) {
    if (coding == TextCoding::Ansi) return Utf16ToAnsi(Utf8ToUtf16(text));
    if (coding != TextCoding::Html) return text;
    const std::string ansi = Utf16ToAnsi(Utf8ToUtf16(text));
    // Html keeps the ANSI form only if ShownText would turn it back into the same text: it must
    // fail the UTF-8 test and convert without loss. In code page 1252 "é" becomes the single byte
    // E9 and is kept.
    return !IsUtf8(ansi) && AnsiToUtf8(ansi) == text ? ansi : text;
}

}  // namespace

TextCoding StoredCoding(uint8_t version) {
    return version >= kFirstUtf8Version ? TextCoding::Utf8OrAnsi : TextCoding::Utf8;
}

void StoredText(FieldVisitor& v, const char* name, std::string& text) {
    CodedText(v, name, text, StoredCoding(v.Version()));
}

void StoredTexts(FieldVisitor& v, const char* name, std::vector<std::string>& texts) {
    CodedTexts(v, name, texts, StoredCoding(v.Version()));
}

void CodedText(FieldVisitor& v, const char* name, std::string& bytes, TextCoding coding) {
    std::string text;
    if (!v.Building()) {
        text = ShownText(bytes, coding);
        // Text can look right and still not write back as it was: under Utf8OrAnsi a lone E9 byte
        // may be shown as "é" but would be stored as C3 A9.
        if (StoredBytes(text, coding) != bytes) v.Lossy();
    }
    Field(v, name, text);
    if (v.Building()) bytes = StoredBytes(text, coding);
}

void CodedTexts(FieldVisitor& v, const char* name, std::vector<std::string>& texts, TextCoding coding) {
    std::vector<std::string> shown;
    if (!v.Building()) {
        for (const auto& bytes : texts) {
            shown.push_back(ShownText(bytes, coding));
            if (StoredBytes(shown.back(), coding) != bytes) v.Lossy();
        }
    }
    v.Texts(name, shown);
    if (!v.Building()) return;
    // The old list is dropped only after Texts returns, so it survives a throw from there.
    texts.clear();
    for (const auto& text : shown) texts.push_back(StoredBytes(text, coding));
}

void VisitRect(FieldVisitor& v, TSWFRect& rect) {
    Field(v, "Xmin", rect.Xmin);
    Field(v, "Xmax", rect.Xmax);
    Field(v, "Ymin", rect.Ymin);
    Field(v, "Ymax", rect.Ymax);
    NonZeroField(v, "FieldBits", rect.Bits);
}

void VisitRGB(FieldVisitor& v, TSWFRGB& color) {
    Field(v, "R", color.R);
    Field(v, "G", color.G);
    Field(v, "B", color.B);
}

void VisitRGBA(FieldVisitor& v, TSWFRGBA& color) {
    VisitRGB(v, color);
    uint8_t alpha = color.A;
    Field(v, "A", alpha);
    if (v.Building()) color.A = alpha;
}

void VisitMatrix(FieldVisitor& v, TSWFMatrix& m) {
    Field(v, "HasScale", m.HasScale);
    // When building, HasScale has just been filled in and decides whether the pair is asked for;
    // if false, the old pair stays in place.
    if (m.HasScale) Field(v, "ScaleX", m.ScaleX), Field(v, "ScaleY", m.ScaleY);
    Field(v, "HasRotate", m.HasRotate);
    if (m.HasRotate) Field(v, "RotateSkew0", m.RotateSkew0), Field(v, "RotateSkew1", m.RotateSkew1);
    Field(v, "TranslateX", m.TranslateX);
    Field(v, "TranslateY", m.TranslateY);
    // Widths stored wider than the values need.
    NonZeroField(v, "ScaleBits", m.ScaleBits);
    NonZeroField(v, "RotateBits", m.RotateBits);
    NonZeroField(v, "TranslateBits", m.TranslateBits);
}

void VisitColorTransform(FieldVisitor& c, TSWFColorTransform& t) {
    Field(c, "HasAdd", t.HasAdd);
    Field(c, "HasMult", t.HasMult);
    // An alpha term needs HasAlpha as well as its own group's flag, so the three flags come before
    // either group.
    Field(c, "HasAlpha", t.HasAlpha);
    if (t.HasMult) {
        Field(c, "RedMult", t.RedMult), Field(c, "GreenMult", t.GreenMult), Field(c, "BlueMult", t.BlueMult);
        if (t.HasAlpha) Field(c, "AlphaMult", t.AlphaMult);
    }
    if (t.HasAdd) {
        Field(c, "RedAdd", t.RedAdd), Field(c, "GreenAdd", t.GreenAdd), Field(c, "BlueAdd", t.BlueAdd);
        if (t.HasAlpha) Field(c, "AlphaAdd", t.AlphaAdd);
    }
    NonZeroField(c, "FieldBits", t.Bits);
}

}  // namespace marblewick
