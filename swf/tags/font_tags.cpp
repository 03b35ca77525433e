/*
 * Reads, writes, copies and describes the DefineFont and DefineFont2 tags, whose glyphs are shape
 * record lists found through a table of offsets. Both writers reserve that table as zeros and
 * patch each entry when its glyph is about to be written. DefineFont2 reuses the glyph list, glyph
 * reader and glyph writer of DefineFont and adds flags, a name, codes and layout.
 * GlyphRecordsAsStored links the two directions: reading sets it, and writing then leaves the
 * glyphs' style selections as they were read. The Fields methods offer the same data to a visitor,
 * which may be building the tag from a document.
 */
#include <marblewick/swf/tags/font_tags.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/code_page.h"
#include <marblewick/platform/errors.h>
#include <marblewick/swf/tags/font_info_tags.h>
#include <marblewick/swf/tags/tag_factory.h>

namespace marblewick {
namespace {

// Overwrites a placeholder offset written earlier, then returns to where the stream stood so that
// the caller can go on appending. The range test comes first because a 16-bit field would cut
// 65536 to 0; when it throws, the stream has not moved.
void WriteSizedAt(TBitsEngine& engine, uint64_t position, uint64_t value, bool wide) {
    if (value > (wide ? 0xFFFFFFFFu : 0xFFFFu)) {
        throw ValueError("font offset " + std::to_string(value) + " does not fit in " +
                                (wide ? "32" : "16") + " bits; set FontFlagsWideOffsets");
    }
    ByteStream& stream = engine.Stream;
    const uint64_t end = stream.Position();
    stream.Seek(position);
    if (wide) {
        engine.WriteDWord(static_cast<uint32_t>(value));
    } else {
        engine.WriteWord(static_cast<uint16_t>(value));
    }
    stream.Seek(end);
}

uint32_t ReadSized(TBitsEngine& engine, bool wide) { return wide ? engine.ReadDWord() : engine.ReadWord(); }

// Codes have a width of their own, one byte or two, chosen by FontFlagsWideCodes and independent
// of the width of the offsets.
uint16_t ReadCode(TBitsEngine& engine, bool wide) { return wide ? engine.ReadWord() : engine.ReadByte(); }

// The caller must pick a width that holds the code: the narrow form keeps just the low byte, so
// 0x0141 would go out as 0x41. NeedsWideCodes finds out whether the wide form is required.
void WriteCode(TBitsEngine& engine, uint16_t code, bool wide) {
    if (wide) {
        engine.WriteWord(code);
    } else {
        engine.WriteByte(static_cast<uint8_t>(code));
    }
}

}  // namespace

// --- DefineFont --------------------------------------------------------------

TSWFShapeRecords& TSWFDefineFont::AddGlyph() {
    // ownGlyphs_ owns the shape while GlyphShapeTable holds a plain pointer to it. The pointer
    // stays valid when ownGlyphs_ grows, since growth moves the unique_ptr and not the shape
    // behind it.
    ownGlyphs_.push_back(std::make_unique<TSWFShapeRecords>());
    GlyphShapeTable.push_back(ownGlyphs_.back().get());
    return *ownGlyphs_.back();
}

// Glyphs are copied into shapes made by AddGlyph rather than as pointers, which would lead into
// the source's ownGlyphs_ and dangle once the source is gone. A source of another type makes the
// dynamic_cast throw std::bad_cast.
void TSWFDefineFont::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineFont&>(source);
    FontID = other.FontID;
    GlyphRecordsAsStored = other.GlyphRecordsAsStored;
    for (const TSWFShapeRecords* glyph : other.GlyphShapeTable) CopyShapeRecords(*glyph, AddGlyph());
}

// DefineFont passes false for selectFill1 and DefineFont2 passes true, but the request is dropped
// for glyphs kept as stored. The method is const for the font alone: WriteGlyph may still change
// the records behind the pointer. An error is reported with the index of the glyph it came from.
void TSWFDefineFont::WriteGlyphAt(TBitsEngine& engine, size_t index, bool selectFill1) const {
    try {
        WriteGlyph(engine, *GlyphShapeTable[index], selectFill1 && !GlyphRecordsAsStored, GlyphRecordsAsStored);
    } catch (const Error&) {
        RethrowWithin("GlyphShapeTable[" + std::to_string(index) + "]");
    }
}

// Writes one glyph as a byte of index widths, its records, an end record and padding. With
// selectFill1 the style changes are altered in place before they are written, so the glyph differs
// in memory afterwards too.
void TSWFDefineFont::WriteGlyph(TBitsEngine& engine, TSWFShapeRecords& glyph, bool selectFill1, bool asStored) {
    // The high nibble is the width of fill indexes and the low nibble that of line indexes: 0x10
    // gives 1 and 0, as ReadGlyph takes them apart.
    engine.WriteByte(0x10);
    if (glyph.empty()) {
        TSWFEndShapeRecord().WriteToStream(engine);
    } else {
        for (auto& record : glyph) {
            if (auto* change = dynamic_cast<TSWFStyleChangeRecord*>(record.get())) {
                // A glyph's records index one fill style in 1 bit and no line
                // style: anything else would be read back as other records.
                if (change->StateNewStyles) {
                    throw ValueError("a glyph cannot carry style arrays: its records have no room for them");
                }
                // A line style above 0 is refused only without selectFill1, because with it the
                // line style is overwritten with 0 below. A fill of 2 or more cannot go into the
                // single bit and is refused either way.
                if ((change->StateFillStyle0 && change->Fill0Id > 1) || (change->StateFillStyle1 && change->Fill1Id > 1) ||
                    (change->StateLineStyle && change->LineId > 0 && !selectFill1)) {
                    throw ValueError("a glyph selects fill style 0 or 1 and no line style");
                }
                // These widths must agree with the 0x10 byte above. If a record used others, a
                // reader would take the wrong number of bits and misread whatever follows it.
                change->FillBits = 1;
                change->LineBits = 0;
                // Each style change, even one that was a plain move, now selects fill style 1 as
                // Fill1 and line style 0, and no longer sets Fill0.
                if (selectFill1) {
                    change->StateFillStyle0 = false;
                    change->StateFillStyle1 = true;
                    change->StateLineStyle = true;
                    change->LineId = 0;
                    change->SetFill1Id(1);
                }
            }
            record->WriteToStream(engine);
        }
        // A list that already closes with an end record has just written it in the loop, so one is
        // added here only when it is absent.
        if (glyph.back()->ShapeRecordKind != shapeEnd) TSWFEndShapeRecord().WriteToStream(engine);
        const auto* end = dynamic_cast<const TSWFEndShapeRecord*>(glyph.back().get());
        // Bits left over in the last byte are put back as they were read. With BitCount at 6, room
        // is 2 and the mask is 3, so the low two bits of Padding fill the byte. On a byte boundary
        // there is nothing to fill.
        if (asStored && end && end->Padding != 0 && engine.BitCount > 0) {
            const int room = 8 - engine.BitCount;
            engine.WriteBits(end->Padding & ((1 << room) - 1), room);
        }
    }
    // Offsets count whole bytes, so the next glyph, or the code table, has to start on a fresh
    // byte.
    engine.FlushBits(true);
}

// Appends one glyph, read from the current position. The flag set here covers the whole font, so
// once one glyph has been read, a later write keeps the selections of them all.
void TSWFDefineFont::ReadGlyph(TBitsEngine& engine) {
    GlyphRecordsAsStored = true;
    const uint8_t widths = engine.ReadByte();
    ReadShapeRecords(engine, AddGlyph(), widths >> 4, widths & 0x0F, std::nullopt);
}

// Offsets count from the start of the table, not of the body. With three glyphs the table takes 6
// bytes, so the first offset is 6, and if that glyph takes 20 bytes the second is 26. A font
// without glyphs writes the single offset 0, which ReadBody recognises.
void TSWFDefineFont::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(FontID);
    if (GlyphShapeTable.empty()) {
        engine.WriteWord(0);
        return;
    }
    const uint64_t tableStart = engine.Stream.Position();
    for (size_t i = 0; i < GlyphShapeTable.size(); ++i) engine.WriteWord(0);
    for (size_t i = 0; i < GlyphShapeTable.size(); ++i) {
        WriteSizedAt(engine, tableStart + 2 * i, engine.Stream.Position() - tableStart, false);
        WriteGlyphAt(engine, i, false);
    }
}

// Fills the font from a body of BodySize bytes. No glyph count is stored, so it has to be worked
// out from the first offset before the rest of the table can be read.
void TSWFDefineFont::ReadBody(TBitsEngine& engine) {
    ByteStream& stream = engine.Stream;
    const uint64_t bodyStart = stream.Position();
    FontID = engine.ReadWord();
    const uint64_t tableStart = stream.Position();
    const uint16_t first = engine.ReadWord();
    if (first == 0) {
        // The table of a font without glyphs is the single offset 0.
        if (stream.Position() - bodyStart < BodySize) {
            throw FormatError("DefineFont: first offset is 0 but the body goes on");
        }
        return;
    }
    // The first glyph starts right after the table, so its offset is also the table's size: 6
    // means three entries of 2 bytes. An odd value cannot be a whole number of entries.
    if (first % 2 != 0) throw FormatError("DefineFont: first offset " + std::to_string(first) + " is odd");
    const size_t count = first / 2;
    std::vector<uint16_t> offsets{first};
    for (size_t i = 1; i < count; ++i) offsets.push_back(engine.ReadWord());
    for (size_t i = 0; i < count; ++i) {
        // Glyphs lie one after another; each must start where its offset says.
        const uint64_t at = stream.Position() - tableStart;
        if (offsets[i] != at) {
            throw FormatError("DefineFont: glyph " + std::to_string(i) + " offset " + std::to_string(offsets[i]) +
                              " disagrees with the body (the glyph starts at " + std::to_string(at) + ")");
        }
        ReadGlyph(engine);
    }
    // Leaves the stream at the end of the body, whatever follows the last glyph.
    stream.Seek(bodyStart + BodySize);
}

// --- DefineFont2 -------------------------------------------------------------

void TSWFDefineFont2::Assign(const TBasedSWFObject& source) {
    TSWFDefineFont::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineFont2&>(source);
    FontFlagsANSI = other.FontFlagsANSI;
    FontFlagsBold = other.FontFlagsBold;
    FontFlagsHasLayout = other.FontFlagsHasLayout;
    FontFlagsItalic = other.FontFlagsItalic;
    FontFlagsShiftJIS = other.FontFlagsShiftJIS;
    FontFlagsSmallText = other.FontFlagsSmallText;
    FontFlagsWideCodes = other.FontFlagsWideCodes;
    FontFlagsWideOffsets = other.FontFlagsWideOffsets;
    LanguageCode = other.LanguageCode;
    FontName = other.FontName;
    FontNameZeros = other.FontNameZeros;
    NoCodeTableOffset = other.NoCodeTableOffset;
    CodeTable.insert(CodeTable.end(), other.CodeTable.begin(), other.CodeTable.end());
    // Without the layout flag the layout tables are not copied, just as WriteBody does not write
    // them.
    if (FontFlagsHasLayout) {
        FontAscent = other.FontAscent;
        FontDescent = other.FontDescent;
        FontLeading = other.FontLeading;
        FontAdvanceTable.insert(FontAdvanceTable.end(), other.FontAdvanceTable.begin(), other.FontAdvanceTable.end());
        for (const TSWFRect& bounds : other.FontBoundsTable) {
            FontBoundsTable.emplace_back().Assign(bounds);
        }
        KerningTable.insert(KerningTable.end(), other.KerningTable.begin(), other.KerningTable.end());
    }
}

// Kerning pairs are tested along with the code table because both are written in the one width
// that FontFlagsWideCodes sets.
bool TSWFDefineFont2::NeedsWideCodes() const {
    const auto wide = [](uint16_t code) { return code > 0xFF; };
    return std::any_of(CodeTable.begin(), CodeTable.end(), wide) ||
           std::any_of(KerningTable.begin(), KerningTable.end(),
                       [&](const TSWFKerningRecord& pair) { return wide(pair.Code1) || wide(pair.Code2); });
}

// Measures the font as it would be with 2-byte offsets and tells whether that is too large for
// them. For 100 glyphs of 700 bytes each, the table is 202 bytes and the end lies at 70202, above
// 65535, so wide offsets are needed. Glyph records are sized by really writing them to a scratch
// stream, so a glyph that WriteGlyph refuses throws here as well.
bool TSWFDefineFont2::NeedsWideOffsets() const {
    // The last offset, past every glyph, is the largest.
    const bool written = GlyphShapeTable.empty() && !WrittenGlyphShapes.empty();
    const size_t glyphs = written ? WrittenGlyphShapes.size() : GlyphShapeTable.size();
    // One entry more than there are glyphs: the extra one leads to the code table.
    uint64_t end = 2 * (uint64_t{glyphs} + 1);
    if (written) {
        for (const auto& shape : WrittenGlyphShapes) end += shape.size();
    } else {
        MemoryStream scratch;
        TBitsEngine engine(scratch);
        for (size_t i = 0; i < GlyphShapeTable.size(); ++i) WriteGlyphAt(engine, i, true);
        end += scratch.Size();
    }
    return end > 0xFFFF;
}

void TSWFDefineFont2::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(FontID);
    // Eight single bits make up one byte, highest first, so their order must match the masks in
    // ReadBody, from 0x80 for FontFlagsHasLayout down to 0x01 for FontFlagsBold.
    engine.WriteBit(FontFlagsHasLayout);
    engine.WriteBit(FontFlagsShiftJIS);
    engine.WriteBit(FontFlagsSmallText);
    engine.WriteBit(FontFlagsANSI);
    engine.WriteBit(FontFlagsWideOffsets);
    engine.WriteBit(FontFlagsWideCodes);
    engine.WriteBit(FontFlagsItalic);
    engine.WriteBit(FontFlagsBold);
    engine.WriteByte(LanguageCode);
    WriteFontName(engine, FontName, FontNameZeros, TagCodeName(TagID).c_str());
    // Glyphs come either as records or as bytes already encoded in WrittenGlyphShapes, which are
    // copied out unchanged. Having both is an error, since neither could be preferred.
    const bool written = GlyphShapeTable.empty() && !WrittenGlyphShapes.empty();
    if (!GlyphShapeTable.empty() && !WrittenGlyphShapes.empty()) {
        throw ValueError("DefineFont2 with glyphs both as records and as written shapes");
    }
    const size_t glyphs = written ? WrittenGlyphShapes.size() : GlyphShapeTable.size();
    // Codes and glyphs are matched by index and share the one count written below, so the two
    // lists must be equally long.
    if (CodeTable.size() != glyphs) {
        throw ValueError("DefineFont2 with " + std::to_string(glyphs) + " glyphs but " +
                                    std::to_string(CodeTable.size()) + " codes");
    }
    engine.WriteWord(static_cast<uint16_t>(CodeTable.size()));

    const bool wide = FontFlagsWideOffsets;
    const uint64_t w = wide ? 4 : 2;
    if (NoCodeTableOffset) {
        if (glyphs != 0 || !KerningTable.empty()) {
            throw ValueError("NoCodeTableOffset is for a font of no glyphs and no kerning pairs");
        }
        // Even with no glyphs the layout still has its three metrics and a kerning count of 0, 8
        // bytes in all. ReadBody looks for just this size to recognise the form.
        if (FontFlagsHasLayout) {
            engine.WriteWord(FontAscent);
            engine.WriteWord(FontDescent);
            engine.WriteWord(static_cast<uint16_t>(FontLeading));
            engine.WriteWord(0);
        }
        return;
    }
    const uint64_t tableStart = engine.Stream.Position();
    for (size_t i = 0; i <= CodeTable.size(); ++i) {
        if (wide) {
            engine.WriteDWord(0);
        } else {
            engine.WriteWord(0);
        }
    }
    // Each offset is patched just before its glyph is written, when the stream stands at the
    // glyph's start. With narrow offsets and two glyphs of 10 and 12 bytes, the table takes 6
    // bytes and the entries become 6, 16 and, for the code table, 28.
    for (size_t i = 0; i < glyphs; ++i) {
        WriteSizedAt(engine, tableStart + w * i, engine.Stream.Position() - tableStart, wide);
        if (written) {
            engine.Stream.Write(WrittenGlyphShapes[i].data(), WrittenGlyphShapes[i].size());
        } else {
            WriteGlyphAt(engine, i, true);
        }
    }
    WriteSizedAt(engine, tableStart + w * glyphs, engine.Stream.Position() - tableStart, wide);
    for (uint16_t code : CodeTable) WriteCode(engine, code, FontFlagsWideCodes);
    if (FontFlagsHasLayout) {
        engine.WriteWord(FontAscent);
        engine.WriteWord(FontDescent);
        engine.WriteWord(static_cast<uint16_t>(FontLeading));
        for (int16_t advance : FontAdvanceTable) engine.WriteWord(static_cast<uint16_t>(advance));
        for (const TSWFRect& bounds : FontBoundsTable) engine.WriteRect(bounds.ToRec());
        engine.WriteWord(static_cast<uint16_t>(KerningTable.size()));
        for (const TSWFKerningRecord& pair : KerningTable) {
            WriteCode(engine, pair.Code1, FontFlagsWideCodes);
            WriteCode(engine, pair.Code2, FontFlagsWideCodes);
            engine.WriteWord(static_cast<uint16_t>(pair.Adjustment));
        }
    }
}

// Reads the parts in the order WriteBody puts them. The flags come first because they decide the
// width of offsets and codes and whether a layout follows.
void TSWFDefineFont2::ReadBody(TBitsEngine& engine) {
    ByteStream& stream = engine.Stream;
    const uint64_t bodyStart = stream.Position();
    const uint64_t bodyEnd = bodyStart + BodySize;
    FontID = engine.ReadWord();
    const uint8_t flags = engine.ReadByte();
    FontFlagsHasLayout = flags & 0x80;
    FontFlagsShiftJIS = flags & 0x40;
    FontFlagsSmallText = flags & 0x20;
    FontFlagsANSI = flags & 0x10;
    FontFlagsWideOffsets = flags & 0x08;
    FontFlagsWideCodes = flags & 0x04;
    FontFlagsItalic = flags & 0x02;
    FontFlagsBold = flags & 0x01;
    LanguageCode = engine.ReadByte();
    ReadFontName(engine, FontName, FontNameZeros);

    const uint16_t glyphs = engine.ReadWord();
    const bool wide = FontFlagsWideOffsets;
    const uint64_t tableStart = stream.Position();
    // No glyphs and nothing after the count but the layout: the offset of
    // the code table is left out.
    NoCodeTableOffset = glyphs == 0 && bodyEnd - std::min(bodyEnd, tableStart) == (FontFlagsHasLayout ? 8u : 0u);
    if (NoCodeTableOffset) {
        if (FontFlagsHasLayout) {
            FontAscent = engine.ReadWord();
            FontDescent = engine.ReadWord();
            FontLeading = static_cast<int16_t>(engine.ReadWord());
            KerningCount = engine.ReadWord();
            if (KerningCount != 0) throw FormatError(TagCodeName(TagID) + ": kerning pairs of a font of no glyphs run past the body");
        }
        return;
    }
    // Tested before memory is reserved, so a large count in a short body fails here. The min keeps
    // the unsigned subtraction from wrapping when the header has already run past the body.
    if ((uint64_t{glyphs} + 1) * (wide ? 4 : 2) > bodyEnd - std::min(bodyEnd, tableStart)) {
        throw FormatError(TagCodeName(TagID) + ": an offset table of " + std::to_string(glyphs) +
                          " glyphs does not fit in the body");
    }
    std::vector<uint32_t> offsets;
    offsets.reserve(glyphs + 1u);
    for (size_t i = 0; i <= glyphs; ++i) offsets.push_back(ReadSized(engine, wide));

    // Glyphs may not overlap, so reading them costs no more than the body;
    // a glyph at the offset of the glyph before it (an empty glyph used
    // twice) is that glyph again, shared, not read again.
    uint64_t previousEnd = stream.Position();
    uint64_t previousAt = 0;
    for (size_t i = 0; i < glyphs; ++i) {
        const uint64_t at = tableStart + offsets[i];
        // The test on i matters because previousAt starts at 0 without standing for a glyph. After
        // a repeat the stream still stands at the end of the glyph that was read, and previousEnd
        // still holds.
        if (i > 0 && at == previousAt) {
            LendGlyph(*GlyphShapeTable.back());
            continue;
        }
        if (at >= bodyEnd) {
            throw FormatError(TagCodeName(TagID) + ": glyph " + std::to_string(i) + " offset " + std::to_string(offsets[i]) +
                              " lies outside the body");
        }
        if (at < previousEnd) {
            throw FormatError(TagCodeName(TagID) + ": glyph " + std::to_string(i) + " offset " + std::to_string(offsets[i]) +
                              " lies inside the glyph before it or the offset table");
        }
        // An offset beyond previousEnd is accepted: the seek skips the gap between the two glyphs.
        stream.Seek(at);
        ReadGlyph(engine);
        previousEnd = stream.Position();
        previousAt = at;
    }
    // The codes are read from where the last glyph read has ended, or right after the offset table
    // when there are no glyphs.
    for (size_t i = 0; i < glyphs; ++i) CodeTable.push_back(ReadCode(engine, FontFlagsWideCodes));
    if (FontFlagsHasLayout) {
        FontAscent = engine.ReadWord();
        FontDescent = engine.ReadWord();
        FontLeading = static_cast<int16_t>(engine.ReadWord());
        for (size_t i = 0; i < glyphs; ++i) FontAdvanceTable.push_back(static_cast<int16_t>(engine.ReadWord()));
        for (size_t i = 0; i < glyphs; ++i) FontBoundsTable.emplace_back().FromRec(engine.ReadRectRec());
        KerningCount = engine.ReadWord();
        for (size_t i = 0; i < KerningCount; ++i) {
            TSWFKerningRecord pair;
            pair.Code1 = ReadCode(engine, FontFlagsWideCodes);
            pair.Code2 = ReadCode(engine, FontFlagsWideCodes);
            pair.Adjustment = static_cast<int16_t>(engine.ReadWord());
            KerningTable.push_back(pair);
        }
    }
    stream.Seek(bodyEnd);
}

// Visits what both font tags have in common. When a document being built leaves
// GlyphRecordsAsStored out, it becomes false, so the glyphs count as newly made and DefineFont2
// selects their fill when writing.
void TSWFDefineFont::GlyphFields(FieldVisitor& v) {
    if (v.Present("GlyphRecordsAsStored", GlyphRecordsAsStored)) {
        Field(v, "GlyphRecordsAsStored", GlyphRecordsAsStored);
    } else if (v.Building()) {
        GlyphRecordsAsStored = false;
    }
    v.List(
        "GlyphShapeTable", GlyphShapeTable.size(),
        [this](size_t count) {
            // The list is sized through AddGlyph, so each entry points to a shape this font owns
            // before its records are visited.
            for (size_t i = 0; i < count; ++i) AddGlyph();
        },
        [this](FieldVisitor& g, size_t i) {
            if (g.Summary()) return ShapeRecordCounts(g, *GlyphShapeTable[i]);
            VisitShapeRecords(g, "Records", *GlyphShapeTable[i]);
        });
}

void TSWFDefineFont::Fields(FieldVisitor& v) {
    Field(v, "FontID", FontID);
    GlyphFields(v);
}

void TSWFDefineFont2::Fields(FieldVisitor& v) {
    Field(v, "FontID", FontID);
    Field(v, "FontFlagsHasLayout", FontFlagsHasLayout);
    Field(v, "FontFlagsShiftJIS", FontFlagsShiftJIS);
    Field(v, "FontFlagsSmallText", FontFlagsSmallText);
    Field(v, "FontFlagsANSI", FontFlagsANSI);
    // Both width flags follow from the codes and glyphs when a document
    // leaves them out.
    const bool wideOffsets = !v.Building() || v.Present("FontFlagsWideOffsets", true);
    if (wideOffsets) Field(v, "FontFlagsWideOffsets", FontFlagsWideOffsets);
    const bool wideCodes = !v.Building() || v.Present("FontFlagsWideCodes", true);
    if (wideCodes) Field(v, "FontFlagsWideCodes", FontFlagsWideCodes);
    Field(v, "FontFlagsItalic", FontFlagsItalic);
    Field(v, "FontFlagsBold", FontFlagsBold);
    Field(v, "LanguageCode", LanguageCode);
    StoredText(v, "FontName", FontName);
    NonZeroField(v, "FontNameZeros", FontNameZeros);
    if (v.Present("NoCodeTableOffset", NoCodeTableOffset)) {
        Field(v, "NoCodeTableOffset", NoCodeTableOffset);
    } else if (v.Building()) {
        NoCodeTableOffset = false;
    }
    v.Derived("NumGlyphs", [this] { return static_cast<int64_t>(CodeTable.size()); });
    IntegerList(v, "CodeTable", CodeTable);
    // The flag must have been visited by now, since it decides whether the layout fields exist at
    // all.
    if (FontFlagsHasLayout) {
        Field(v, "FontAscent", FontAscent);
        Field(v, "FontDescent", FontDescent);
        Field(v, "FontLeading", FontLeading);
        IntegerList(v, "FontAdvanceTable", FontAdvanceTable);
        v.List("FontBoundsTable", FontBoundsTable.size(), Resizer(FontBoundsTable),
               [this](FieldVisitor& r, size_t i) { VisitRect(r, FontBoundsTable[i]); });
        v.Derived("KerningCount", [this] { return static_cast<int64_t>(KerningTable.size()); });
        v.List("KerningTable", KerningTable.size(), Resizer(KerningTable), [this](FieldVisitor& k, size_t i) {
            Field(k, "Code1", KerningTable[i].Code1);
            Field(k, "Code2", KerningTable[i].Code2);
            Field(k, "Adjustment", KerningTable[i].Adjustment);
        });
    }
    GlyphFields(v);
    // This has to come last: the widths are worked out from the codes, kerning pairs and glyphs
    // visited above. From kFirstUtf8Version on, wide codes are chosen even if each code would fit
    // in a byte. A flag given in the document is left as it is.
    if (v.Building()) {
        if (!wideCodes) FontFlagsWideCodes = v.Version() >= kFirstUtf8Version || NeedsWideCodes();
        if (!wideOffsets) FontFlagsWideOffsets = NeedsWideOffsets();
    }
}

}  // namespace marblewick
