/*
 * Reads, writes, copies and visits the fields of static text: a bounding box and matrix, then
 * records of glyph entries, closed by a zero byte. The tag owns the records and the two bit
 * widths, GlyphBits and AdvanceBits, that their entries share, and hands both widths down when it
 * writes a record. Writing refuses a width too narrow for an entry; building from a document works
 * out missing widths once the records are filled. Reading and writing keep the same ceiling of
 * eight glyph entries per body byte.
 */
#include <marblewick/swf/tags/text_tags.h>

#include <stdexcept>
#include <string>
#include <utility>

#include <marblewick/platform/errors.h>

namespace marblewick {


// Creates the colour on first use and marks the record as coloured, even for a caller that just
// wants to look. Code that must leave an uncoloured record as it is asks for a colour first, as
// Assign, WriteToStream and Fields do.
TSWFRGBA& TSWFTextRecord::GetTextColor() {
    if (!textColor_) textColor_ = std::make_unique<TSWFRGBA>(false);
    HasColor = true;
    return *textColor_;
}

void TSWFTextRecord::Assign(const TSWFTextRecord& source) {
    HasColor = source.HasColor;
    HasFont = source.HasFont;
    HasXOffset = source.HasXOffset;
    HasYOffset = source.HasYOffset;
    if (source.HasFont) {
        SetFontID(source.FontID);
        SetTextHeight(source.TextHeight);
    }
    // Both tests are needed: HasColor can be set while no colour object exists yet.
    if (source.HasColor && source.textColor_) GetTextColor().Assign(*source.textColor_);
    if (source.HasXOffset) XOffset = source.XOffset;
    if (source.HasYOffset) YOffset = source.YOffset;
    // Appends, so the target should start without entries; TSWFDefineText::Assign passes a new
    // record each time.
    GlyphEntries.insert(GlyphEntries.end(), source.GlyphEntries.begin(), source.GlyphEntries.end());
}

void TSWFTextRecord::WriteToStream(TBitsEngine& engine, int glyphBits, int advanceBits) {
    // The leading 1 keeps the flag byte from being zero, which ReadBody takes as the end of the
    // records. A record with font and colour but no offsets starts with 1000 1100, or 0x8C;
    // ReadBody tests the same low four bits.
    engine.WriteBit(true);
    engine.WriteBits(0, 3);
    engine.WriteBit(HasFont);
    engine.WriteBit(HasColor);
    engine.WriteBit(HasYOffset);
    engine.WriteBit(HasXOffset);
    if (HasFont) engine.WriteWord(FontID);
    if (HasColor) {
        const TSWFRGBA& color = GetTextColor();
        // The tag sets HasAlpha from its own before this call, so the colours of one tag all have
        // the same size.
        if (HasAlpha) {
            engine.WriteRGBA(color.ToRGBA());
        } else {
            engine.WriteRGB(color.ToRec());
        }
    }
    if (HasXOffset) engine.WriteWord(static_cast<uint16_t>(XOffset));
    if (HasYOffset) engine.WriteWord(static_cast<uint16_t>(YOffset));
    // The height follows the offsets, apart from the font ID it shares a flag with; ReadBody
    // expects the same order.
    if (HasFont) engine.WriteWord(TextHeight);
    // A count or value that does not fit its field would be cut short and
    // read back as something else.
    if (GlyphEntries.size() > 255) {
        throw ValueError("a text record of " + std::to_string(GlyphEntries.size()) +
                                    " glyph entries; a record holds 255 at most");
    }
    // Advances are signed: 4 bits hold -8 to 7, so an advance of 8 needs AdvanceBits of 5.
    for (const TSWFGlyphEntry& entry : GlyphEntries) {
        if (UnsignedBitCount(entry.GlyphIndex) > glyphBits || !FitsSignedBits(entry.GlyphAdvance, advanceBits)) {
            throw ValueError("glyph index " + std::to_string(entry.GlyphIndex) + " or advance " +
                                        std::to_string(entry.GlyphAdvance) + " does not fit GlyphBits " +
                                        std::to_string(glyphBits) + " and AdvanceBits " + std::to_string(advanceBits));
        }
    }
    engine.WriteByte(static_cast<uint8_t>(GlyphEntries.size()));
    for (const TSWFGlyphEntry& entry : GlyphEntries) {
        engine.WriteBits(entry.GlyphIndex, glyphBits);
        engine.WriteBits(entry.GlyphAdvance, advanceBits);
    }
    // Fills up the last byte, so that the next flag byte or the closing zero starts on a byte
    // boundary.
    engine.FlushBits(true);
}

void TSWFDefineText::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineText&>(source);
    CharacterID = other.CharacterID;
    AdvanceBits = other.AdvanceBits;
    GlyphBits = other.GlyphBits;
    HasAlpha = other.HasAlpha;
    TextBounds.Assign(other.TextBounds);
    TextMatrix.Assign(other.TextMatrix);
    for (const auto& record : other.TextRecords) {
        TextRecords.push_back(std::make_unique<TSWFTextRecord>());
        TextRecords.back()->Assign(*record);
    }
}

void TSWFDefineText::WriteBody(TBitsEngine& engine) {
    const uint64_t start = engine.Stream.Position();
    // Readers read a glyph entry's fields as at most 32 bits each.
    for (const auto& [name, bits] : {std::pair{"GlyphBits", GlyphBits}, std::pair{"AdvanceBits", AdvanceBits}}) {
        if (bits > 32) throw ValueError(std::string(name) + " " + std::to_string(bits) + ": a field holds at most 32 bits");
    }
    engine.WriteWord(CharacterID);
    engine.WriteRect(TextBounds.ToRec());
    engine.WriteMatrix(TextMatrix.ToRec());
    engine.WriteByte(GlyphBits);
    engine.WriteByte(AdvanceBits);
    uint64_t entries = 0;
    for (size_t i = 0; i < TextRecords.size(); ++i) {
        TSWFTextRecord& record = *TextRecords[i];
        record.HasAlpha = HasAlpha;
        try {
            record.WriteToStream(engine, GlyphBits, AdvanceBits);
        } catch (const Error&) {
            // The record does not know its own index, so the place is added here.
            RethrowWithin("TextRecords[" + std::to_string(i) + "]");
        }
        entries += record.GlyphEntries.size();
    }
    engine.WriteByte(0);
    // Readers accept eight glyph entries per body byte at most (entries of
    // 0 bits cost no data); a body with more would not read back.
    if (entries > (engine.Stream.Position() - start) * 8) {
        throw ValueError("a text of " + std::to_string(entries) +
                                    " glyph entries of 0 bits each: more than its body can carry for a reader");
    }
}

void TSWFDefineText::ReadBody(TBitsEngine& engine) {
    ByteStream& stream = engine.Stream;
    const uint64_t bodyStart = stream.Position();
    CharacterID = engine.ReadWord();
    TextBounds.FromRec(engine.ReadRectRec());
    TextMatrix.FromRec(engine.ReadMatrix());
    GlyphBits = engine.ReadByte();
    AdvanceBits = engine.ReadByte();
    // Each record takes at least one byte, so the loop ends with the body.
    // Entries of 0 bits cost no data; a budget of eight entries per body byte
    // keeps what is held proportional to the input.
    uint64_t budget = uint64_t{BodySize} * 8;
    for (;;) {
        const uint8_t flags = engine.ReadByte();
        if (flags == 0) break;
        auto record = std::make_unique<TSWFTextRecord>();
        record->HasAlpha = HasAlpha;
        if (flags & 0x08) record->SetFontID(engine.ReadWord());
        if (flags & 0x04) {
            if (HasAlpha) {
                record->GetTextColor().SetRGBA(engine.ReadRGBA());
            } else {
                record->GetTextColor().SetRGB(engine.ReadRGB());
            }
        }
        if (flags & 0x01) record->SetXOffset(static_cast<int16_t>(engine.ReadWord()));
        if (flags & 0x02) record->SetYOffset(static_cast<int16_t>(engine.ReadWord()));
        if (flags & 0x08) record->SetTextHeight(engine.ReadWord());
        const uint8_t count = engine.ReadByte();
        // Compared before subtracting, because budget is unsigned and would wrap. A body of 30
        // bytes starts with 240; after a record of 200 entries 40 are left, and a count of 41 is
        // refused before its entries are read.
        if (count > budget) {
            throw FormatError("the text records hold more glyph entries than a body of " + std::to_string(BodySize) +
                              " bytes can carry");
        }
        budget -= count;
        for (uint8_t i = 0; i < count; ++i) {
            TSWFGlyphEntry entry;
            entry.GlyphIndex = static_cast<uint16_t>(engine.ReadBits(GlyphBits));
            entry.GlyphAdvance = engine.ReadSignedBits(AdvanceBits);
            record->GlyphEntries.push_back(entry);
        }
        engine.FlushBits(false);
        TextRecords.push_back(std::move(record));
    }
    // Goes to the end of the body by its declared size, so bytes left after the closing zero are
    // skipped.
    stream.Seek(bodyStart + BodySize);
}

void TSWFTextRecord::Fields(FieldVisitor& v) {
    // One question covers two fields: where FontID is present, TextHeight is visited too.
    if (v.Has("FontID", HasFont)) {
        Field(v, "FontID", FontID);
        Field(v, "TextHeight", TextHeight);
    }
    if (v.Has("TextColor", HasColor)) v.Object("TextColor", [this](FieldVisitor& c) { VisitRGBA(c, GetTextColor()); });
    if (v.Has("XOffset", HasXOffset)) Field(v, "XOffset", XOffset);
    if (v.Has("YOffset", HasYOffset)) Field(v, "YOffset", YOffset);
    v.List("GlyphEntries", GlyphEntries.size(), Resizer(GlyphEntries), [this](FieldVisitor& e, size_t k) {
        Field(e, "GlyphIndex", GlyphEntries[k].GlyphIndex);
        Field(e, "GlyphAdvance", GlyphEntries[k].GlyphAdvance);
    });
}

void TSWFDefineText::Fields(FieldVisitor& v) {
    Field(v, "CharacterID", CharacterID);
    v.Object("TextBounds", [this](FieldVisitor& r) { VisitRect(r, TextBounds); });
    v.Object("TextMatrix", [this](FieldVisitor& m) { VisitMatrix(m, TextMatrix); });
    // The widths of the glyph entries: computed when a document leaves
    // them out; a width given is kept (other writers may use wider
    // fields) and the writer refuses one too narrow for an entry.
    const bool glyphBits = !v.Building() || v.Present("GlyphBits", true);
    if (glyphBits) Field(v, "GlyphBits", GlyphBits);
    const bool advanceBits = !v.Building() || v.Present("AdvanceBits", true);
    if (advanceBits) Field(v, "AdvanceBits", AdvanceBits);
    v.List(
        "TextRecords", TextRecords.size(),
        [this](size_t count) {
            // Resizing leaves null pointers in new slots, and the visitor below dereferences
            // TextRecords[i], so each slot gets a record first. Records already there are
            // replaced.
            TextRecords.resize(count);
            for (auto& record : TextRecords) record = std::make_unique<TSWFTextRecord>();
        },
        [this](FieldVisitor& r, size_t i) { TextRecords[i]->Fields(r); });
    if (!v.Building()) return;
    // The widths are shared, so both maxima run over the entries of all records. Indexes 3 and 9
    // give 4 bits; advances -3 and 5 raise widestAdvance to 3, then to 4. Without entries both
    // stay 0.
    int widest = 0, widestAdvance = 0;
    for (const auto& record : TextRecords) {
        for (const TSWFGlyphEntry& entry : record->GlyphEntries) {
            widest = std::max(widest, UnsignedBitCount(entry.GlyphIndex));
            while (!FitsSignedBits(entry.GlyphAdvance, widestAdvance)) ++widestAdvance;
        }
    }
    if (!glyphBits) GlyphBits = static_cast<uint8_t>(widest);
    if (!advanceBits) AdvanceBits = static_cast<uint8_t>(widestAdvance);
}

}  // namespace marblewick
