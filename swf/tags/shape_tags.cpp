/*
 * Reads, writes, copies and visits the fields of shape definition tags. TSWFDefineShape fixes the
 * body order: id, bounds, style arrays, index widths, then shape records, with a hook between
 * bounds and styles where TSWFDefineShape4 puts a second rectangle and a flag byte. Reading and
 * writing both check the style indices in the records against the array sizes. Index widths that
 * differ from what the style counts give are kept beside the styles, so a tag that was read keeps
 * them when written.
 */
#include <marblewick/swf/tags/shape_tags.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include <marblewick/platform/errors.h>

namespace marblewick {
namespace {

bool NonSmoothedBitmap(const TSWFFillStyles& fills) {
    return std::any_of(fills.begin(), fills.end(), [](const auto& style) {
        return style->FillStyleType == fillNonSmoothedRepeatingBitmap ||
               style->FillStyleType == fillNonSmoothedClippedBitmap;
    });
}

// Style indices count from 1, with 0 for no style, so the largest index equals the count and the
// width is taken from the count itself.
uint8_t BitsFor(size_t count) { return static_cast<uint8_t>(UnsignedBitCount(static_cast<uint32_t>(count))); }

}  // namespace

void TSWFDefineShape::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    // The reference cast throws std::bad_cast when source is not a shape tag.
    const auto& other = dynamic_cast<const TSWFDefineShape&>(source);
    ShapeId = other.ShapeId;
    ShapeBounds.Assign(other.ShapeBounds);
    FillStyles.clear();
    LineStyles.clear();
    CopyStyleArrays(other.FillStyles, other.LineStyles, FillStyles, LineStyles);
    ShapeRecords.clear();
    CopyShapeRecords(other.ShapeRecords, ShapeRecords);
    StoredFillBits = other.StoredFillBits;
    StoredLineBits = other.StoredLineBits;
}

// One non-smoothed bitmap fill raises the result to 8. Style change records can bring their own
// fill styles, so the records are searched as well as the main array.
uint8_t TSWFDefineShape::RequiredVersion() const {
    bool plain = NonSmoothedBitmap(FillStyles);
    for (const auto& record : ShapeRecords) {
        if (record->ShapeRecordKind != shapeStyleChange) continue;
        plain = plain || NonSmoothedBitmap(static_cast<const TSWFStyleChangeRecord&>(*record).FillStyles());
    }
    return plain ? 8 : TagVersion();
}

void TSWFDefineShape::ReadBody(TBitsEngine& engine) {
    ShapeId = engine.ReadWord();
    ShapeBounds.FromRec(engine.ReadRectRec());
    ReadAfterBounds(engine);
    ReadStyleArrays(engine, FillStyles, LineStyles, HasAlpha(), ExtendedStyleCounts(), LineStyles2());
    const uint8_t widths = engine.ReadByte();
    // Clears widths left by an earlier read, since the lines below set them only on a mismatch.
    StoredFillBits.reset();
    StoredLineBits.reset();
    // The high four bits are the fill width and the low four the line width. With 0x53 the widths
    // are 5 and 3; if BitsFor gives 4 for the fills, StoredFillBits becomes 5.
    if ((widths >> 4) != BitsFor(FillStyles.size())) StoredFillBits = widths >> 4;
    if ((widths & 0x0F) != BitsFor(LineStyles.size())) StoredLineBits = widths & 0x0F;
    // The records are packed with the widths from the file, so those are passed on here rather
    // than the computed ones.
    ReadShapeRecords(engine, ShapeRecords, widths >> 4, widths & 0x0F, HasAlpha(), LineStyles2());
    if (const std::string stray = StrayStyleIndex(ShapeRecords, FillStyles.size(), LineStyles.size()); !stray.empty()) {
        throw FormatError(stray);
    }
}

void TSWFDefineShape::WriteBody(TBitsEngine& engine) {
    // Runs before the first write, so a stray index leaves the engine untouched.
    if (const std::string stray = StrayStyleIndex(ShapeRecords, FillStyles.size(), LineStyles.size()); !stray.empty()) {
        throw ValueError(stray);
    }
    engine.WriteWord(ShapeId);
    engine.WriteRect(ShapeBounds.ToRec());
    WriteAfterBounds(engine);
    WriteStyleArrays(engine, FillStyles, LineStyles, HasAlpha(), ExtendedStyleCounts(), LineStyles2());
    // Each width has four bits in the byte that ReadBody splits, so 15 is the largest that fits.
    if (StoredFillBits.value_or(0) > 15 || StoredLineBits.value_or(0) > 15) {
        throw ValueError("index widths above 15 bits");
    }
    WriteShapeRecords(engine, ShapeRecords, StoredFillBits.value_or(BitsFor(FillStyles.size())),
                      StoredLineBits.value_or(BitsFor(LineStyles.size())), HasAlpha(),
                      LineStyles2(), "ShapeRecords");
}

void TSWFDefineShape::Fields(FieldVisitor& v) {
    Field(v, "ShapeId", ShapeId);
    v.Object("ShapeBounds", [this](FieldVisitor& r) { VisitRect(r, ShapeBounds); });
    FieldsAfterBounds(v);
    VisitFillStyles(v, "FillStyles", FillStyles);
    VisitLineStyles(v, "LineStyles", LineStyles);
    OptionalField(v, "StoredFillBits", StoredFillBits);
    OptionalField(v, "StoredLineBits", StoredLineBits);
    VisitShapeRecords(v, "ShapeRecords", ShapeRecords);
}

void TSWFDefineShape4::Assign(const TBasedSWFObject& source) {
    TSWFDefineShape::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineShape4&>(source);
    EdgeBounds.Assign(other.EdgeBounds);
    Reserved = other.Reserved;
    UsesFillWindingRule = other.UsesFillWindingRule;
    UsesNonScalingStrokes = other.UsesNonScalingStrokes;
    UsesScalingStrokes = other.UsesScalingStrokes;
}

void TSWFDefineShape4::ReadAfterBounds(TBitsEngine& engine) {
    EdgeBounds.FromRec(engine.ReadRectRec());
    const uint8_t flags = engine.ReadByte();
    // For example, 0x0C gives Reserved 1 and sets only UsesFillWindingRule.
    Reserved = flags >> 3;
    UsesFillWindingRule = flags & 0x04;
    UsesNonScalingStrokes = flags & 0x02;
    UsesScalingStrokes = flags & 0x01;
}

void TSWFDefineShape4::WriteAfterBounds(TBitsEngine& engine) {
    engine.WriteRect(EdgeBounds.ToRec());
    engine.WriteByte(static_cast<uint8_t>((Reserved & 0x1F) << 3 | (UsesFillWindingRule ? 0x04 : 0) | (UsesNonScalingStrokes ? 0x02 : 0) |
                                          (UsesScalingStrokes ? 0x01 : 0)));
}

void TSWFDefineShape4::FieldsAfterBounds(FieldVisitor& v) {
    v.Object("EdgeBounds", [this](FieldVisitor& r) { VisitRect(r, EdgeBounds); });
    Field(v, "UsesFillWindingRule", UsesFillWindingRule);
    Field(v, "UsesNonScalingStrokes", UsesNonScalingStrokes);
    Field(v, "UsesScalingStrokes", UsesScalingStrokes);
    NonZeroField(v, "Reserved", Reserved);
    // WriteAfterBounds masks Reserved to five bits, so 32 would be written as 0 if it were let
    // through here.
    if (v.Building() && Reserved > 0x1F) throw FieldError("Reserved", "five bits, at most 31");
}

}  // namespace marblewick
