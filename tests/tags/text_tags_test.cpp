/*
 * Checks the text tags, static and editable, by writing them into memory and comparing with bytes
 * worked out from the layout. Single text records come first, then whole DefineText and
 * DefineText2 bodies, then DefineEditText. The round trips write a tag, read the body into a fresh
 * one and write that again, so a field lost on either side shows up as a difference in bytes. The
 * file version passed to the engine matters for strings, which are UTF-8 at version 6 and
 * Windows-1252 at version 5. Bodies cut short must raise FormatError, and text that cannot be
 * stored must raise ValueError.
 */
#include <marblewick/swf/tags/text_tags.h>

#include <gtest/gtest.h>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/tags/edit_text.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;
using test::Written;

// Writes one record outside any tag. The bit widths and the alpha choice, which normally come from
// the enclosing tag, are therefore passed in, and HasAlpha stays changed on the caller's record.
std::string RecordBytes(TSWFTextRecord& record, bool alpha, int glyphBits = 0, int advanceBits = 0) {
    record.HasAlpha = alpha;
    return ToHex(Written([&](TBitsEngine& e) { record.WriteToStream(e, glyphBits, advanceBits); }));
}

TEST(TextRecord, FlagBytesAndFields) {
    TSWFTextRecord fontOnly;
    fontOnly.SetFontID(1);
    fontOnly.SetTextHeight(240);
    // 0x88 is the record bit 0x80 plus the font bit 0x08. Font ID 1 and height 240 (F0 00) follow,
    // and the last byte is the glyph count, 0.
    EXPECT_EQ(RecordBytes(fontOnly, false), ToHex(Hex("88 01 00 F0 00 00")));

    TSWFTextRecord withColor;
    withColor.SetFontID(1);
    withColor.GetTextColor().SetRGB(MakeRGB(1, 2, 3));
    EXPECT_EQ(RecordBytes(withColor, false).substr(0, 2), "8C");
    // Colour adds the bit 0x04 and sits between the font ID and the height, which is still 0 here.
    EXPECT_EQ(RecordBytes(withColor, false), ToHex(Hex("8C 01 00 01 02 03 00 00 00")));
    // DefineText2 writes four colour bytes even for a colour without alpha.
    EXPECT_EQ(RecordBytes(withColor, true), ToHex(Hex("8C 01 00 01 02 03 FF 00 00 00")));
    withColor.SetYOffset(5);
    EXPECT_EQ(RecordBytes(withColor, false).substr(0, 2), "8E");
    withColor.SetXOffset(-20);
    // The offsets add 0x02 for Y and 0x01 for X, giving 0x8F. X is written before Y whatever the
    // order of the setters: -20 is EC FF, then 5 is 05 00, and the height comes after both.
    EXPECT_EQ(RecordBytes(withColor, false), ToHex(Hex("8F 01 00 01 02 03 EC FF 05 00 00 00 00")));
}

TEST(TextRecord, GlyphEntriesInBitFields) {
    TSWFTextRecord record;
    record.GlyphEntries = {{300, 5}, {-2, 0}};  // (advance, index)
    // Count 2, then index 5 in 3 bits and 300 in 10 bits, index 0 and -2:
    // 101 0100101100 000 1111111110, then zero bits.
    EXPECT_EQ(RecordBytes(record, false, 3, 10), ToHex(Hex("80 02 A9 60 FF 80")));
    TSWFTextRecord zeroWidth;
    zeroWidth.GlyphEntries = {{0, 0}, {0, 0}};
    // With both widths 0 the entries take no bits, so only the flag byte and the count remain.
    EXPECT_EQ(RecordBytes(zeroWidth, false, 0, 0), ToHex(Hex("80 02")));
}

TEST(DefineText, RoundTripAndEmpty) {
    for (const bool two : {false, true}) {
        std::unique_ptr<TSWFDefineText> tag = two ? std::make_unique<TSWFDefineText2>() : std::make_unique<TSWFDefineText>();
        tag->CharacterID = 2;
        // A tag without records: the ID, one byte each for the empty RECT and MATRIX, the two bit
        // widths, and the zero byte that ends the record list.
        EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { tag->WriteBody(e); })), ToHex(Hex("02 00 00 00 00 00 00")));
        tag->TextBounds.FromTRect(TRect{0, -100, 2000, 300});
        tag->TextMatrix.FromRec(MakeMatrixRec(true, false, 65536, 65536, 0, 0, 40, 0));
        // The widths must hold the values used below: index 15 just fits 4 unsigned bits, and an
        // advance of 600 needs 11 signed bits, whose range is -1024 to 1023.
        tag->GlyphBits = 4;
        tag->AdvanceBits = 11;
        for (int r = 0; r < 2; ++r) {
            auto record = std::make_unique<TSWFTextRecord>();
            if (r == 0) {
                record->SetFontID(1);
                record->SetTextHeight(300);
                // Plain DefineText stores no alpha, so its case uses 255, the value a reader gives
                // back for such a colour; 128 would not survive there.
                record->GetTextColor().SetRGBA(MakeRGBA(9, 8, 7, two ? 128 : 255));
                record->SetYOffset(-30);
            } else {
                // The second record sets no font, height or colour, so the records in the list
                // differ in which optional fields are present.
                record->SetXOffset(1234);
            }
            record->GlyphEntries = {{600, 3}, {-17, 15}};
            tag->TextRecords.push_back(std::move(record));
        }
        const auto body = Written([&](TBitsEngine& e) { tag->WriteBody(e); });
        std::unique_ptr<TSWFDefineText> read = two ? std::make_unique<TSWFDefineText2>() : std::make_unique<TSWFDefineText>();
        // The return value is the number of bytes consumed; equality shows that the reader stops
        // exactly at the end of the body.
        EXPECT_EQ(ReadTagBody(*read, body), body.size());
        ASSERT_EQ(read->TextRecords.size(), 2u);
        EXPECT_EQ(read->TextRecords[0]->YOffset, -30);
        EXPECT_EQ(read->TextRecords[1]->XOffset, 1234);
        EXPECT_EQ(read->TextRecords[1]->GlyphEntries[1].GlyphAdvance, -17);
        EXPECT_EQ(read->TextRecords[0]->TextColor()->A, two ? 128 : 255);
        EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { read->WriteBody(e); })), ToHex(body));
        EXPECT_EQ(read->RequiredVersion(), two ? 3 : 1);
        TSWFDefineText copy;
        copy.Assign(*tag);
        // The copy is a plain DefineText even when the source is a DefineText2. Body bytes hold no
        // tag code, so with HasAlpha matched the two bodies can be equal.
        copy.HasAlpha = tag->HasAlpha;
        EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { copy.WriteBody(e); })), ToHex(body));
    }
}

TEST(DefineText, TruncatedBodiesThrow) {
    const auto good = Hex("02 00 00 00 00 00 88 01 00 F0 00 01 00");
    // The longest prefix tried has 11 bytes and ends before the glyph count; the cut that drops
    // only the closing zero byte is not part of this test.
    for (size_t cut = 0; cut < good.size() - 1; ++cut) {
        TSWFDefineText tag;
        const std::vector<uint8_t> body(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_THROW(ReadTagBody(tag, body), FormatError) << cut;
    }
}

// --- DefineEditText ---------------------------------------------------------------

std::string EditBody(TSWFDefineEditText& tag) {
    return ToHex(Written([&](TBitsEngine& e) { tag.WriteBody(e); }));
}

TEST(DefineEditText, MinimalAndFlags) {
    TSWFDefineEditText tag;
    tag.CharacterID = 2;
    // The ID, an empty RECT, two flag bytes and the closing zero of an empty variable name.
    EXPECT_EQ(EditBody(tag), ToHex(Hex("02 00  00  00 00  00")));
    EXPECT_EQ(tag.RequiredVersion(), 4);
    tag.AutoSize = true;
    EXPECT_EQ(tag.RequiredVersion(), 6);
    tag.AutoSize = false;
    tag.GetTextColor().SetRGB(MakeRGB(1, 2, 3));
    // Setting a colour turns on the flag 0x04. The colour takes four bytes here, so one set
    // without alpha is written with FF.
    EXPECT_EQ(EditBody(tag), ToHex(Hex("02 00  00  04 00  01 02 03 FF  00")));
}

TEST(DefineEditText, InitialTextForms) {
    const struct {
        std::u16string wide;
        // Holds UTF-8 despite its name: at version 5 the bytes C3 A9 are converted and written as
        // the single byte E9.
        std::string ansi;
        int version;
        bool html;
        bool hasText;
        // The bytes expected after the variable name, closing zero included. An empty string means
        // no text is written, and nullptr means that the write must throw ValueError.
        const char* text;
    } cases[] = {
        {u"\u4E2D", "", 6, false, true, "E4 B8 AD 00"},
        {u"\u4E2D", "", 5, true, true, nullptr},  // no Windows-1252 byte: refused
        {u"\u00E9A", "", 6, false, true, "C3 A9 41 00"},
        {u"\u00E9A", "", 5, false, true, "E9 41 00"},
        {u"\U0001F600", "", 6, false, true, "F0 9F 98 80 00"},  // one four-byte sequence
        {std::u16string(1, char16_t(0xD83D)), "", 6, false, true, "EF BF BD 00"},  // a lone surrogate
        {u"\u4E2D", "", 6, false, false, ""},
        {u"", "caf\xC3\xA9", 6, false, true, "63 61 66 C3 A9 00"},
        {u"", "caf\xC3\xA9", 6, true, true, "63 61 66 C3 A9 00"},
        {u"", "caf\xC3\xA9", 5, false, true, "63 61 66 E9 00"},
        {u"", "\xE2\x82\xAC", 5, true, true, "80 00"},  // the euro sign's Windows-1252 byte
        {u"", "a\xE4\xB8\xAD", 5, false, true, nullptr},
        {u"", std::string("a\0b", 3), 6, false, true, nullptr},  // a zero would end the text
    };
    for (const auto& c : cases) {
        TSWFDefineEditText tag;
        tag.WideInitialText = c.wide;
        tag.InitialText = c.ansi;
        tag.HTML = c.html;
        tag.HasText = c.hasText;
        const auto write = [&](TBitsEngine& e) { tag.WriteBody(e); };
        if (!c.text) {
            EXPECT_THROW(Written(write, static_cast<uint8_t>(c.version)), ValueError) << c.ansi;
            // A refused write yields no body to compare.
            continue;
        }
        const auto body = Written(write, static_cast<uint8_t>(c.version));
        // CharacterID, an empty RECT, two flag bytes, an empty variable name.
        EXPECT_EQ(ToHex({body.begin() + 6, body.end()}), ToHex(Hex(c.text)));
    }
}

TEST(DefineEditText, VariableNameByVersion) {
    TSWFDefineEditText tag;
    tag.VariableName = "v\xC3\xA9";
    // Five bytes come before the name (ID, empty RECT, two flag bytes) and each takes three
    // characters of hex text, hence 15.
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { tag.WriteBody(e); }, 6)).substr(15), "76 C3 A9 00");
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { tag.WriteBody(e); }, 5)).substr(15), "76 E9 00");
    TSWFDefineEditText read;
    const auto stored = Written([&](TBitsEngine& e) { tag.WriteBody(e); }, 5);
    // The version has to be given again, because the stored bytes do not say how they are coded;
    // E9 becomes C3 A9 only when read as version 5.
    ReadTagBody(read, stored, 5);
    EXPECT_EQ(read.VariableName, "v\xC3\xA9");  // read back as UTF-8
}

TEST(DefineEditText, EveryFieldRoundTrips) {
    TSWFDefineEditText tag;
    tag.CharacterID = 7;
    tag.Bounds.FromTRect(TRect{200, 200, 9800, 4800});
    tag.HasText = tag.WordWrap = tag.Multiline = tag.Password = tag.ReadOnly = true;
    tag.HasFont = true, tag.FontID = 1, tag.FontHeight = 300;
    tag.GetTextColor().SetRGBA(MakeRGBA(1, 2, 3, 4));
    tag.HasMaxLength = true, tag.MaxLength = 99;
    tag.AutoSize = tag.NoSelect = tag.Border = tag.HTML = tag.UseOutlines = true;
    // Leading is negative to show that its sign survives the trip, unlike the other layout values,
    // which are all positive here.
    tag.HasLayout = true, tag.Align = 2, tag.LeftMargin = 10, tag.RightMargin = 20, tag.Indent = 30, tag.Leading = -4;
    tag.VariableName = "textedit";
    tag.InitialText = "<p>hi</p>";
    const auto body = Written([&](TBitsEngine& e) { tag.WriteBody(e); });
    TSWFDefineEditText read;
    EXPECT_EQ(ReadTagBody(read, body), body.size());
    EXPECT_EQ(read.Leading, -4);
    EXPECT_EQ(read.TextColor()->A, 4);
    // Comparing the rewritten bytes covers the fields that have no check of their own.
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { read.WriteBody(e); })), ToHex(body));
    TSWFDefineEditText copy;
    copy.Assign(tag);
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { copy.WriteBody(e); })), ToHex(body));
}

TEST(DefineEditText, TruncatedBodiesThrow) {
    TSWFDefineEditText tag;
    tag.HasFont = true;
    tag.HasText = true;
    tag.VariableName = "v";
    tag.InitialText = "text";
    const auto good = Written([&](TBitsEngine& e) { tag.WriteBody(e); });
    // Here every proper prefix is tried. Even the longest one fails, since it lacks the zero that
    // closes the initial text.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        TSWFDefineEditText read;
        const std::vector<uint8_t> body(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_THROW(ReadTagBody(read, body), FormatError) << cut;
    }
}

}  // namespace
}  // namespace marblewick
