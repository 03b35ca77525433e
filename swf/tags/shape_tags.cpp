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

uint8_t BitsFor(size_t count) { return static_cast<uint8_t>(UnsignedBitCount(static_cast<uint32_t>(count))); }

// The first style index that selects no style of the arrays in force where
// it stands (new styles replace the arrays for the records after them), as
// a message; empty when every index selects a style or none (0).
std::string StrayStyleIndex(const TSWFShapeRecords& records, size_t fills, size_t lines) {
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i]->ShapeRecordKind != shapeStyleChange) continue;
        const auto& change = static_cast<const TSWFStyleChangeRecord&>(*records[i]);
        const auto stray = [&](bool set, uint16_t id, size_t count, const char* what) {
            return set && id > count ? "shape record " + std::to_string(i) + " selects " + what + " style " +
                                           std::to_string(id) + " of " + std::to_string(count)
                                     : std::string();
        };
        for (const auto& message : {stray(change.StateFillStyle0, change.Fill0Id, fills, "fill"),
                                    stray(change.StateFillStyle1, change.Fill1Id, fills, "fill"),
                                    stray(change.StateLineStyle, change.LineId, lines, "line")}) {
            if (!message.empty()) return message;
        }
        if (change.StateNewStyles) fills = change.FillStyles().size(), lines = change.LineStyles().size();
    }
    return {};
}

}  // namespace

void TSWFDefineShape::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineShape&>(source);
    ShapeId = other.ShapeId;
    ShapeBounds.Assign(other.ShapeBounds);
    FillStyles.clear();
    LineStyles.clear();
    CopyStyleArrays(other.FillStyles, other.LineStyles, FillStyles, LineStyles);
    ShapeRecords.clear();
    CopyShapeRecords(other.ShapeRecords, ShapeRecords);
}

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
    ShapeBounds.FromTRect(engine.ReadRect());
    ReadAfterBounds(engine);
    ReadStyleArrays(engine, FillStyles, LineStyles, HasAlpha(), ExtendedStyleCounts(), LineStyles2());
    const uint8_t widths = engine.ReadByte();
    ReadShapeRecords(engine, ShapeRecords, widths >> 4, widths & 0x0F, HasAlpha(), LineStyles2());
    if (const std::string stray = StrayStyleIndex(ShapeRecords, FillStyles.size(), LineStyles.size()); !stray.empty()) {
        throw FormatError(stray);
    }
}

void TSWFDefineShape::WriteBody(TBitsEngine& engine) {
    if (const std::string stray = StrayStyleIndex(ShapeRecords, FillStyles.size(), LineStyles.size()); !stray.empty()) {
        throw ValueError(stray);
    }
    engine.WriteWord(ShapeId);
    engine.WriteRect(ShapeBounds.ToRec());
    WriteAfterBounds(engine);
    WriteStyleArrays(engine, FillStyles, LineStyles, HasAlpha(), ExtendedStyleCounts(), LineStyles2());
    uint8_t fillBits = BitsFor(FillStyles.size());
    uint8_t lineBits = BitsFor(LineStyles.size());
    engine.WriteBits(fillBits, 4);
    engine.WriteBits(lineBits, 4);
    bool ended = false;
    for (size_t i = 0; i < ShapeRecords.size() && !ended; ++i) {
        TSWFShapeRecord& record = *ShapeRecords[i];
        try {
            if (record.ShapeRecordKind == shapeStyleChange) {
                auto& change = static_cast<TSWFStyleChangeRecord&>(record);
                change.FillBits = fillBits;
                change.LineBits = lineBits;
                change.HasAlpha = HasAlpha();
                change.LineStyles2 = LineStyles2();
                change.WriteToStream(engine);
                // New styles widen the indices of the records after this one.
                if (change.StateNewStyles) fillBits = change.FillBits, lineBits = change.LineBits;
                continue;
            }
            record.WriteToStream(engine);
        } catch (const Error&) {
            RethrowWithin("ShapeRecords[" + std::to_string(i) + "] (" + ShapeRecordKindName(record.ShapeRecordKind) + ")");
        }
        ended = record.ShapeRecordKind == shapeEnd;
    }
    if (!ended) TSWFEndShapeRecord().WriteToStream(engine);
    engine.FlushBits(true);
}

void TSWFDefineShape::Fields(FieldVisitor& v) {
    Field(v, "ShapeId", ShapeId);
    v.Object("ShapeBounds", [this](FieldVisitor& r) { VisitRect(r, ShapeBounds); });
    FieldsAfterBounds(v);
    VisitFillStyles(v, "FillStyles", FillStyles);
    VisitLineStyles(v, "LineStyles", LineStyles);
    VisitShapeRecords(v, "ShapeRecords", ShapeRecords);
}

void TSWFDefineShape4::Assign(const TBasedSWFObject& source) {
    TSWFDefineShape::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineShape4&>(source);
    EdgeBounds.Assign(other.EdgeBounds);
    UsesFillWindingRule = other.UsesFillWindingRule;
    UsesNonScalingStrokes = other.UsesNonScalingStrokes;
    UsesScalingStrokes = other.UsesScalingStrokes;
}

void TSWFDefineShape4::ReadAfterBounds(TBitsEngine& engine) {
    EdgeBounds.FromTRect(engine.ReadRect());
    const uint8_t flags = engine.ReadByte();
    UsesFillWindingRule = flags & 0x04;
    UsesNonScalingStrokes = flags & 0x02;
    UsesScalingStrokes = flags & 0x01;
}

void TSWFDefineShape4::WriteAfterBounds(TBitsEngine& engine) {
    engine.WriteRect(EdgeBounds.ToRec());
    engine.WriteByte(static_cast<uint8_t>((UsesFillWindingRule ? 0x04 : 0) | (UsesNonScalingStrokes ? 0x02 : 0) |
                                          (UsesScalingStrokes ? 0x01 : 0)));
}

void TSWFDefineShape4::FieldsAfterBounds(FieldVisitor& v) {
    v.Object("EdgeBounds", [this](FieldVisitor& r) { VisitRect(r, EdgeBounds); });
    Field(v, "UsesFillWindingRule", UsesFillWindingRule);
    Field(v, "UsesNonScalingStrokes", UsesNonScalingStrokes);
    Field(v, "UsesScalingStrokes", UsesScalingStrokes);
}

}  // namespace marblewick
