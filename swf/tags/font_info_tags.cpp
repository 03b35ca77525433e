/*
 * Copies, reads, writes and exposes several font and text tags of SWF: DefineFontInfo and
 * DefineFontInfo2, DefineFontAlignZones, DefineFontName, CSMTextSettings and DefineFont4. Each
 * class unpacks its body into members in ReadBody and packs them again in WriteBody, so the two
 * must agree on order and bit positions. Reserved bits are kept in members of their own and
 * written back. WriteBody masks the members that are narrower than their type, and Fields refuses
 * values too wide for them when it builds an object. Tables without a stored count run to the end
 * of the body.
 */
#include <marblewick/swf/tags/font_info_tags.h>

#include <cstring>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/tags/tag_factory.h>

namespace marblewick {

// Reads a name with a length byte in front and splits it at the first zero byte. The number of
// bytes from there on goes to zeros, so that WriteFontName can restore the stated length.
void ReadFontName(TBitsEngine& engine, std::string& name, uint8_t& zeros) {
    const uint8_t length = engine.ReadByte();
    std::string bytes(length, '\0');
    if (length > 0) engine.Stream.ReadExact(bytes.data(), length);
    // find gives npos when there is no zero byte, and min turns that into the full size, which
    // makes zeros 0. Six bytes holding Arial and a zero give an end of 5 and a zeros of 1.
    const size_t end = std::min(bytes.find('\0'), bytes.size());
    zeros = static_cast<uint8_t>(length - end);
    bytes.resize(end);
    name = engine.DecodeString(std::move(bytes));
}

// Both checks come before the first write, so a refused name leaves no bytes behind. They look at
// the encoded bytes, whose number can differ from the length of name.
void WriteFontName(TBitsEngine& engine, const std::string& name, uint8_t zeros, const char* tag) {
    const std::string bytes = engine.EncodeString(name, (std::string(tag) + " FontName").c_str());
    // The padding shares the length byte with the name: 250 bytes and 5 zeros just fit, while 6
    // zeros are refused.
    if (bytes.size() + zeros > 255) {
        throw ValueError(std::string(tag) + " FontName: " + std::to_string(bytes.size() + zeros) +
                         " bytes, more than its length byte can state (255)");
    }
    // ReadFontName would cut the name at such a byte and count the rest as padding.
    if (bytes.find('\0') != std::string::npos) {
        throw ValueError(std::string(tag) + " FontName: a zero byte at " + std::to_string(bytes.find('\0')) +
                         " would end the name there");
    }
    engine.WriteByte(static_cast<uint8_t>(bytes.size() + zeros));
    engine.WriteBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    for (uint8_t i = 0; i < zeros; ++i) engine.WriteByte(0);
}

// --- DefineFontInfo, DefineFontInfo2 ------------------------------------------

void TSWFDefineFontInfo::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    // The cast is to a reference, so a source of another class throws std::bad_cast.
    const auto& other = dynamic_cast<const TSWFDefineFontInfo&>(source);
    FontID = other.FontID;
    FontName = other.FontName;
    FontNameZeros = other.FontNameZeros;
    Reserved = other.Reserved;
    FontFlagsSmallText = other.FontFlagsSmallText;
    FontFlagsShiftJIS = other.FontFlagsShiftJIS;
    FontFlagsANSI = other.FontFlagsANSI;
    FontFlagsItalic = other.FontFlagsItalic;
    FontFlagsBold = other.FontFlagsBold;
    FontFlagsWideCodes = other.FontFlagsWideCodes;
    LanguageCode = other.LanguageCode;
    CodeTable = other.CodeTable;
}

void TSWFDefineFontInfo::ReadBody(TBitsEngine& engine) {
    FontID = engine.ReadWord();
    ReadFontName(engine, FontName, FontNameZeros);
    const uint8_t flags = engine.ReadByte();
    Reserved = flags >> 6;
    FontFlagsSmallText = flags & 0x20;
    FontFlagsShiftJIS = flags & 0x10;
    FontFlagsANSI = flags & 0x08;
    FontFlagsItalic = flags & 0x04;
    FontFlagsBold = flags & 0x02;
    FontFlagsWideCodes = flags & 0x01;
    // One class serves both tags, and TagID decides whether this byte exists. WriteBody and Fields
    // make the same test.
    if (TagID == tagDefineFontInfo2) LanguageCode = engine.ReadByte();
    // Measured after the fixed fields, because the code table has no count of its own and takes
    // what is left.
    const uint64_t remaining = engine.Stream.Remaining();
    // Wide codes take two bytes each: 10 bytes make 5 codes, while 9 would leave half a code at
    // the end.
    if (FontFlagsWideCodes && remaining % 2 != 0) {
        throw FormatError("a wide code table of " + std::to_string(remaining) + " bytes, not a whole number of codes");
    }
    CodeTable.clear();
    CodeTable.reserve(FontFlagsWideCodes ? remaining / 2 : remaining);
    while (engine.Stream.Remaining() > 0) {
        CodeTable.push_back(FontFlagsWideCodes ? engine.ReadWord() : engine.ReadByte());
    }
}

void TSWFDefineFontInfo::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(FontID);
    WriteFontName(engine, FontName, FontNameZeros, TagCodeName(TagID).c_str());
    // Each flag returns to the bit that ReadBody took it from. A Reserved of 1 with small text and
    // bold gives 0x40, 0x20 and 0x02, together 0x62.
    engine.WriteByte(static_cast<uint8_t>((Reserved & 3) << 6 | FontFlagsSmallText << 5 | FontFlagsShiftJIS << 4 |
                                          FontFlagsANSI << 3 | FontFlagsItalic << 2 | FontFlagsBold << 1 |
                                          FontFlagsWideCodes));
    if (TagID == tagDefineFontInfo2) engine.WriteByte(LanguageCode);
    for (size_t i = 0; i < CodeTable.size(); ++i) {
        if (FontFlagsWideCodes) {
            engine.WriteWord(CodeTable[i]);
        } else if (CodeTable[i] > 0xFF) {
            // A narrow table has one byte for each code, so a larger code is refused, not cut. The
            // fields and codes before it have been written by then.
            throw ValueError("code " + std::to_string(CodeTable[i]) + " of glyph " + std::to_string(i) +
                             " needs FontFlagsWideCodes");
        } else {
            engine.WriteByte(static_cast<uint8_t>(CodeTable[i]));
        }
    }
}

void TSWFDefineFontInfo::Fields(FieldVisitor& v) {
    Field(v, "FontID", FontID);
    StoredText(v, "FontName", FontName);
    NonZeroField(v, "FontNameZeros", FontNameZeros);
    NonZeroField(v, "Reserved", Reserved);
    Field(v, "FontFlagsSmallText", FontFlagsSmallText);
    Field(v, "FontFlagsShiftJIS", FontFlagsShiftJIS);
    Field(v, "FontFlagsANSI", FontFlagsANSI);
    Field(v, "FontFlagsItalic", FontFlagsItalic);
    Field(v, "FontFlagsBold", FontFlagsBold);
    Field(v, "FontFlagsWideCodes", FontFlagsWideCodes);
    if (TagID == tagDefineFontInfo2) Field(v, "LanguageCode", LanguageCode);
    IntegerList(v, "CodeTable", CodeTable);
    // WriteBody keeps just the low two bits, so a Reserved of 5 would silently go out as 1.
    if (v.Building() && Reserved > 3) throw FieldError("Reserved", "two bits, at most 3");
}

// --- DefineFontAlignZones -----------------------------------------------------

void TSWFDefineFontAlignZones::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineFontAlignZones&>(source);
    FontID = other.FontID;
    CSMTableHint = other.CSMTableHint;
    Reserved = other.Reserved;
    ZoneTable = other.ZoneTable;
}

void TSWFDefineFontAlignZones::ReadBody(TBitsEngine& engine) {
    FontID = engine.ReadWord();
    const uint8_t hint = engine.ReadByte();
    // The top two bits are the hint and the low six are reserved: 0x41 gives a CSMTableHint of 1
    // and a Reserved of 1.
    CSMTableHint = hint >> 6;
    Reserved = hint & 0x3F;
    ZoneTable.clear();
    // Each record takes at least two bytes: the body bounds the table.
    while (engine.Stream.Remaining() > 0) {
        TSWFZoneRecord record;
        const uint8_t count = engine.ReadByte();
        // The count is a byte, so a uint8_t index is wide enough: it stops at 255 at the latest
        // and does not wrap. A count of 0 gives a record without zones.
        for (uint8_t i = 0; i < count; ++i) {
            TSWFAlignZone zone;
            // Both values are kept as raw 16-bit words, and Fields shows those same numbers.
            zone.AlignmentCoordinate = engine.ReadWord();
            zone.Range = engine.ReadWord();
            record.ZoneData.push_back(zone);
        }
        // The mask byte comes after the zones, so a record with 2 zones takes 1 + 8 + 1 = 10
        // bytes. A mask byte of 0x0B gives a Reserved of 2 with both masks set.
        const uint8_t masks = engine.ReadByte();
        record.Reserved = masks >> 2;
        record.ZoneMaskY = masks & 2;
        record.ZoneMaskX = masks & 1;
        ZoneTable.push_back(std::move(record));
    }
}

void TSWFDefineFontAlignZones::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(FontID);
    engine.WriteByte(static_cast<uint8_t>((CSMTableHint & 3) << 6 | (Reserved & 0x3F)));
    for (size_t i = 0; i < ZoneTable.size(); ++i) {
        const TSWFZoneRecord& record = ZoneTable[i];
        // The cast to a byte below would turn 256 zones into a count of 0, and a reader would then
        // take the zone data for masks and further records.
        if (record.ZoneData.size() > 0xFF) {
            throw ValueError("zone record " + std::to_string(i) + ": " + std::to_string(record.ZoneData.size()) +
                             " zones, more than its count byte can state (255)");
        }
        engine.WriteByte(static_cast<uint8_t>(record.ZoneData.size()));
        for (const TSWFAlignZone& zone : record.ZoneData) {
            engine.WriteWord(zone.AlignmentCoordinate);
            engine.WriteWord(zone.Range);
        }
        engine.WriteByte(static_cast<uint8_t>((record.Reserved & 0x3F) << 2 | record.ZoneMaskY << 1 |
                                              record.ZoneMaskX));
    }
}

void TSWFDefineFontAlignZones::Fields(FieldVisitor& v) {
    Field(v, "FontID", FontID);
    Field(v, "CSMTableHint", CSMTableHint);
    NonZeroField(v, "Reserved", Reserved);
    // WriteBody would mask a wider value down to its field, so it is refused while the object is
    // being built.
    if (v.Building() && CSMTableHint > 3) throw FieldError("CSMTableHint", "two bits, at most 3");
    if (v.Building() && Reserved > 0x3F) throw FieldError("Reserved", "six bits, at most 63");
    v.List("ZoneTable", ZoneTable.size(), Resizer(ZoneTable), [this](FieldVisitor& r, size_t i) {
        TSWFZoneRecord& record = ZoneTable[i];
        // The reference to the record stays good while its zones are resized, because that changes
        // ZoneData and not ZoneTable.
        r.List("ZoneData", record.ZoneData.size(), Resizer(record.ZoneData), [&record](FieldVisitor& z, size_t j) {
            Field(z, "AlignmentCoordinate", record.ZoneData[j].AlignmentCoordinate);
            Field(z, "Range", record.ZoneData[j].Range);
        });
        NonZeroField(r, "Reserved", record.Reserved);
        Field(r, "ZoneMaskY", record.ZoneMaskY);
        Field(r, "ZoneMaskX", record.ZoneMaskX);
        // Checked inside the lambda, so each record is tested as soon as its own fields are
        // filled.
        if (r.Building() && record.Reserved > 0x3F) throw FieldError("Reserved", "six bits, at most 63");
    });
}

// --- DefineFontName -----------------------------------------------------------

void TSWFDefineFontName::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineFontName&>(source);
    FontID = other.FontID;
    FontName = other.FontName;
    FontCopyright = other.FontCopyright;
}

void TSWFDefineFontName::ReadBody(TBitsEngine& engine) {
    // The two strings follow each other with nothing between them to tell which is which, so their
    // order here and in WriteBody must match.
    FontID = engine.ReadWord();
    FontName = engine.ReadString();
    FontCopyright = engine.ReadString();
}

void TSWFDefineFontName::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(FontID);
    engine.WriteString(FontName, "DefineFontName FontName");
    engine.WriteString(FontCopyright, "DefineFontName FontCopyright");
}

void TSWFDefineFontName::Fields(FieldVisitor& v) {
    Field(v, "FontID", FontID);
    StoredText(v, "FontName", FontName);
    StoredText(v, "FontCopyright", FontCopyright);
}

// --- CSMTextSettings ----------------------------------------------------------

namespace {

float ReadFloat(TBitsEngine& engine) {
    const uint32_t bits = engine.ReadDWord();
    float value;
    // Copying the bytes keeps the bit pattern and avoids the undefined behaviour of reading a
    // uint32_t through a float pointer.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void WriteFloat(TBitsEngine& engine, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    engine.WriteDWord(bits);
}

void FloatField(FieldVisitor& v, const char* name, float& value) {
    // The visitor deals in doubles. Each finite float widens exactly and narrows back to the same
    // value, so showing and rebuilding does not change it.
    double wide = value;
    v.Real(name, wide);
    if (v.Building()) value = static_cast<float>(wide);
}

}  // namespace

void TSWFCSMTextSettings::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFCSMTextSettings&>(source);
    TextID = other.TextID;
    UseFlashType = other.UseFlashType;
    GridFit = other.GridFit;
    Reserved = other.Reserved;
    Thickness = other.Thickness;
    Sharpness = other.Sharpness;
    Reserved2 = other.Reserved2;
}

void TSWFCSMTextSettings::ReadBody(TBitsEngine& engine) {
    TextID = engine.ReadWord();
    const uint8_t flags = engine.ReadByte();
    // The byte holds two, three and three bits from the top: 0x48 gives a UseFlashType of 1, a
    // GridFit of 1 and a Reserved of 0.
    UseFlashType = flags >> 6;
    GridFit = (flags >> 3) & 7;
    Reserved = flags & 7;
    Thickness = ReadFloat(engine);
    Sharpness = ReadFloat(engine);
    Reserved2 = engine.ReadByte();
}

void TSWFCSMTextSettings::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(TextID);
    // The masks stop an oversized value from spilling into its neighbour: without them a GridFit
    // of 8 would set the low bit of UseFlashType.
    engine.WriteByte(static_cast<uint8_t>((UseFlashType & 3) << 6 | (GridFit & 7) << 3 | (Reserved & 7)));
    WriteFloat(engine, Thickness);
    WriteFloat(engine, Sharpness);
    engine.WriteByte(Reserved2);
}

void TSWFCSMTextSettings::Fields(FieldVisitor& v) {
    Field(v, "TextID", TextID);
    Field(v, "UseFlashType", UseFlashType);
    Field(v, "GridFit", GridFit);
    NonZeroField(v, "Reserved", Reserved);
    FloatField(v, "Thickness", Thickness);
    FloatField(v, "Sharpness", Sharpness);
    NonZeroField(v, "Reserved2", Reserved2);
    // These limits are the widths of the three parts that WriteBody packs into one byte. Reserved2
    // has a byte to itself and needs no such test.
    if (v.Building()) {
        if (UseFlashType > 3) throw FieldError("UseFlashType", "two bits, at most 3");
        if (GridFit > 7) throw FieldError("GridFit", "three bits, at most 7");
        if (Reserved > 7) throw FieldError("Reserved", "three bits, at most 7");
    }
}

// --- DefineFont4 --------------------------------------------------------------

void TSWFDefineFont4::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineFont4&>(source);
    FontID = other.FontID;
    Reserved = other.Reserved;
    FontFlagsHasFontData = other.FontFlagsHasFontData;
    FontFlagsItalic = other.FontFlagsItalic;
    FontFlagsBold = other.FontFlagsBold;
    FontName = other.FontName;
    FontData = other.FontData;
}

void TSWFDefineFont4::ReadBody(TBitsEngine& engine) {
    FontID = engine.ReadWord();
    const uint8_t flags = engine.ReadByte();
    Reserved = flags >> 3;
    // The flag is stored for its own sake and does not control the read below: bytes after the
    // name are kept even when it is clear.
    FontFlagsHasFontData = flags & 4;
    FontFlagsItalic = flags & 2;
    FontFlagsBold = flags & 1;
    FontName = engine.ReadString();
    // The data has no length field, so this must stay the last read of the body.
    FontData = ReadRemainingBody(engine);
}

void TSWFDefineFont4::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(FontID);
    // Reserved fills the five bits above the three flags. Font data and italic without reserved
    // bits give 0x06.
    engine.WriteByte(static_cast<uint8_t>((Reserved & 0x1F) << 3 | FontFlagsHasFontData << 2 | FontFlagsItalic << 1 |
                                          FontFlagsBold));
    engine.WriteString(FontName, "DefineFont4 FontName");
    engine.WriteBytes(FontData.data(), static_cast<int64_t>(FontData.size()));
}

void TSWFDefineFont4::Fields(FieldVisitor& v) {
    Field(v, "FontID", FontID);
    NonZeroField(v, "Reserved", Reserved);
    Field(v, "FontFlagsHasFontData", FontFlagsHasFontData);
    Field(v, "FontFlagsItalic", FontFlagsItalic);
    Field(v, "FontFlagsBold", FontFlagsBold);
    StoredText(v, "FontName", FontName);
    v.Bytes("FontData", FontData);
    // Anything above 31 would lose its upper bits to the mask in WriteBody: 33 would go out as 1.
    if (v.Building() && Reserved > 0x1F) throw FieldError("Reserved", "five bits, at most 31");
}

}  // namespace marblewick
