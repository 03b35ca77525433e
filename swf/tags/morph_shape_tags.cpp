/*
 * Reads, writes, copies and describes the morph shape tags, which hold a shape's start and end
 * states with styles that carry both. TagID chooses between the two forms: the second adds edge
 * bounds, stroke flags and extended line styles. The tag hands its body to the fill and line
 * styles in turn, then reads or writes the start edges and the end edges, with an offset leading
 * to the latter. Only the start edges select styles, and the end edges must match them move for
 * move and edge for edge, which is tested before writing.
 */
#include <marblewick/swf/tags/morph_shape_tags.h>

#include <algorithm>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>

namespace marblewick {
namespace {

bool IsGradient(uint8_t type) {
    return type == fillLinearGradient || type == fillRadialGradient || type == fillFocalRadialGradient;
}
// Relies on the bitmap fill types being numbered without a gap between these two constants.
bool IsBitmap(uint8_t type) { return type >= fillRepeatingBitmap && type <= fillNonSmoothedClippedBitmap; }

// VisitRGBA works on a TSWFRGBA, so the plain colour goes through a temporary one. It is copied
// back only while building, when the visitor may have changed it.
void ColorField(FieldVisitor& v, const char* name, TSWFRGBAValue& color) {
    TSWFRGBA rgba(true);
    rgba.SetRGBA(color);
    v.Object(name, [&rgba](FieldVisitor& c) { VisitRGBA(c, rgba); });
    if (v.Building()) color = rgba.ToRGBA();
}

size_t ReadCount(TBitsEngine& engine) {
    size_t count = engine.ReadByte();
    if (count == 0xFF) count = engine.ReadWord();
    return count;
}

// The byte 0xFF announces a 16-bit count, so 255 itself needs the long form: 254 takes one byte,
// 255 takes three. Larger counts than 65535 have no form and throw.
void WriteCount(TBitsEngine& engine, size_t count, const char* what) {
    if (count > 0xFFFF) throw ValueError(std::to_string(count) + " morph " + what + " styles; at most 65535");
    if (count < 0xFF) {
        engine.WriteByte(static_cast<uint8_t>(count));
    } else {
        engine.WriteByte(0xFF);
        engine.WriteWord(static_cast<uint16_t>(count));
    }
}

// What of records pairs with the other set: each move (a style change
// that moves) and each edge, by kind, in order. The end edges pair one to
// one with these of the start; a style change that does not move has no
// partner.
std::vector<uint8_t> PairedKinds(const TSWFShapeRecords& records) {
    std::vector<uint8_t> kinds;
    for (const auto& record : records) {
        // An end record closes the list, so it is not counted and whatever follows it is ignored.
        if (record->ShapeRecordKind == shapeEnd) break;
        if (record->ShapeRecordKind == shapeStyleChange &&
            !static_cast<const TSWFStyleChangeRecord&>(*record).StateMoveTo) {
            continue;
        }
        kinds.push_back(record->ShapeRecordKind);
    }
    return kinds;
}

const char* KindName(uint8_t kind) {
    return kind == shapeCurvedEdge ? "a curved edge" : kind == shapeStraightEdge ? "a straight edge" : "a move";
}

}  // namespace

// --- styles ------------------------------------------------------------------------

void TSWFMorphFillStyle::Read(TBitsEngine& engine) {
    FillStyleType = engine.ReadByte();
    if (FillStyleType == fillSolid) {
        StartColor = engine.ReadRGBA();
        EndColor = engine.ReadRGBA();
    } else if (IsGradient(FillStyleType)) {
        StartMatrix.FromRec(engine.ReadMatrix());
        EndMatrix.FromRec(engine.ReadMatrix());
        // One byte holds two modes of 2 bits and a count of 4 bits: 0x52 gives SpreadMode 1,
        // InterpolationMode 1 and two gradient entries.
        const uint8_t packed = engine.ReadByte();
        SpreadMode = packed >> 6;
        InterpolationMode = (packed >> 4) & 3;
        Gradient.resize(packed & 0x0F);
        for (auto& entry : Gradient) {
            entry.StartRatio = engine.ReadByte();
            entry.StartColor = engine.ReadRGBA();
            entry.EndRatio = engine.ReadByte();
            entry.EndColor = engine.ReadRGBA();
        }
        if (FillStyleType == fillFocalRadialGradient) {
            StartFocalPoint = static_cast<int16_t>(engine.ReadWord());
            EndFocalPoint = static_cast<int16_t>(engine.ReadWord());
        }
    } else if (IsBitmap(FillStyleType)) {
        BitmapId = engine.ReadWord();
        StartMatrix.FromRec(engine.ReadMatrix());
        EndMatrix.FromRec(engine.ReadMatrix());
    } else {
        throw FormatError("unknown morph fill style type " + std::to_string(FillStyleType));
    }
}

// Mirrors Read branch by branch, so a change to the layout of one has to be made in the other as
// well.
void TSWFMorphFillStyle::Write(TBitsEngine& engine) const {
    engine.WriteByte(FillStyleType);
    if (FillStyleType == fillSolid) {
        engine.WriteRGBA(StartColor);
        engine.WriteRGBA(EndColor);
    } else if (IsGradient(FillStyleType)) {
        // The count has 4 bits and each mode 2 in the packed byte below. A count of 16 would spill
        // into the bits of InterpolationMode, so values out of range are refused before packing.
        if (Gradient.empty() || Gradient.size() > 15 || SpreadMode > 3 || InterpolationMode > 3) {
            throw ValueError("a morph gradient takes 1 to 15 entries and modes of 0 to 3, not " +
                             std::to_string(Gradient.size()) + " entries");
        }
        engine.WriteMatrix(StartMatrix.ToRec());
        engine.WriteMatrix(EndMatrix.ToRec());
        engine.WriteByte(static_cast<uint8_t>(SpreadMode << 6 | InterpolationMode << 4 | Gradient.size()));
        for (const auto& entry : Gradient) {
            engine.WriteByte(entry.StartRatio);
            engine.WriteRGBA(entry.StartColor);
            engine.WriteByte(entry.EndRatio);
            engine.WriteRGBA(entry.EndColor);
        }
        if (FillStyleType == fillFocalRadialGradient) {
            engine.WriteWord(static_cast<uint16_t>(StartFocalPoint));
            engine.WriteWord(static_cast<uint16_t>(EndFocalPoint));
        }
    } else if (IsBitmap(FillStyleType)) {
        engine.WriteWord(BitmapId);
        engine.WriteMatrix(StartMatrix.ToRec());
        engine.WriteMatrix(EndMatrix.ToRec());
    } else {
        throw ValueError("unknown morph fill style type " + std::to_string(FillStyleType));
    }
}

// The type is visited first because it decides which fields follow. An unknown type is an error
// only while building; otherwise its number is shown with no further fields.
void TSWFMorphFillStyle::Fields(FieldVisitor& v) {
    Field(v, "FillStyleType", FillStyleType);
    if (FillStyleType == fillSolid) {
        ColorField(v, "StartColor", StartColor);
        ColorField(v, "EndColor", EndColor);
    } else if (IsGradient(FillStyleType)) {
        v.Object("StartGradientMatrix", [this](FieldVisitor& m) { VisitMatrix(m, StartMatrix); });
        v.Object("EndGradientMatrix", [this](FieldVisitor& m) { VisitMatrix(m, EndMatrix); });
        Field(v, "SpreadMode", SpreadMode);
        Field(v, "InterpolationMode", InterpolationMode);
        v.List("Gradient", Gradient.size(), Resizer(Gradient), [this](FieldVisitor& e, size_t i) {
            TSWFMorphGradientEntry& entry = Gradient[i];
            Field(e, "StartRatio", entry.StartRatio);
            ColorField(e, "StartColor", entry.StartColor);
            Field(e, "EndRatio", entry.EndRatio);
            ColorField(e, "EndColor", entry.EndColor);
        });
        if (FillStyleType == fillFocalRadialGradient) {
            Field(v, "StartFocalPoint", StartFocalPoint);
            Field(v, "EndFocalPoint", EndFocalPoint);
        }
    } else if (IsBitmap(FillStyleType)) {
        Field(v, "BitmapId", BitmapId);
        v.Object("StartBitmapMatrix", [this](FieldVisitor& m) { VisitMatrix(m, StartMatrix); });
        v.Object("EndBitmapMatrix", [this](FieldVisitor& m) { VisitMatrix(m, EndMatrix); });
    } else if (v.Building()) {
        throw FieldError("FillStyleType", std::to_string(FillStyleType) + " is no fill style type");
    }
}

// True if the line uses something that the plain form, just two widths and two colours, has no
// place for. MiterLimitFactor needs no test, since it counts only with a miter join, which is
// tested.
bool TSWFMorphLineStyle::NeedsStyle2() const {
    return StartCapStyle != capRound || EndCapStyle != capRound || JoinStyle != joinRound || FillType ||
           NoHScaleFlag || NoVScaleFlag || PixelHintingFlag || NoClose;
}

// Style2 must be set by the caller beforehand, because nothing in the line's own bytes tells which
// form they have.
void TSWFMorphLineStyle::Read(TBitsEngine& engine) {
    StartWidth = engine.ReadWord();
    EndWidth = engine.ReadWord();
    // Drops a fill left from earlier use, so that the line has one only if these bytes give it.
    FillType.reset();
    if (Style2) {
        const uint8_t first = engine.ReadByte();
        const uint8_t second = engine.ReadByte();
        // For example, a first byte of 0x68 gives StartCapStyle 1, JoinStyle 2 (a miter join, so
        // the limit factor follows) and a fill in place of the colours.
        StartCapStyle = first >> 6;
        JoinStyle = (first >> 4) & 3;
        const bool hasFill = first & 0x08;
        NoHScaleFlag = first & 0x04;
        NoVScaleFlag = first & 0x02;
        PixelHintingFlag = first & 0x01;
        NoClose = second & 0x04;
        EndCapStyle = second & 3;
        if (JoinStyle == joinMiter) MiterLimitFactor = engine.ReadWord();
        if (hasFill) {
            FillType.emplace();
            FillType->Read(engine);
            // A line with a fill stores no colours, so reading on would take bytes that belong to
            // the next style.
            return;
        }
    }
    StartColor = engine.ReadRGBA();
    EndColor = engine.ReadRGBA();
}

void TSWFMorphLineStyle::Write(TBitsEngine& engine) const {
    engine.WriteWord(StartWidth);
    engine.WriteWord(EndWidth);
    if (Style2) {
        // Two bits could hold a 3, but no cap or join has that number, and anything larger would
        // run into the neighbouring bits.
        if (StartCapStyle > capSquare || EndCapStyle > capSquare || JoinStyle > joinMiter) {
            throw ValueError("a morph line style's caps and join count 0 to 2");
        }
        engine.WriteByte(static_cast<uint8_t>(StartCapStyle << 6 | JoinStyle << 4 | (FillType ? 0x08 : 0) |
                                              (NoHScaleFlag ? 0x04 : 0) | (NoVScaleFlag ? 0x02 : 0) |
                                              (PixelHintingFlag ? 0x01 : 0)));
        engine.WriteByte(static_cast<uint8_t>((NoClose ? 0x04 : 0) | EndCapStyle));
        if (JoinStyle == joinMiter) engine.WriteWord(MiterLimitFactor);
        if (FillType) {
            FillType->Write(engine);
            return;
        }
    } else if (NeedsStyle2()) {
        // Throwing here keeps these properties from being lost without notice in the plain form.
        throw ValueError("a morph line with caps, joins, scaling flags or a fill needs DefineMorphShape2");
    }
    engine.WriteRGBA(StartColor);
    engine.WriteRGBA(EndColor);
}

void TSWFMorphLineStyle::Fields(FieldVisitor& v) {
    Field(v, "StartWidth", StartWidth);
    Field(v, "EndWidth", EndWidth);
    // StartCapStyle stands for the whole extended group: if it is there, the joins, flags and
    // optional fill are visited too.
    if (v.Has("StartCapStyle", Style2)) {
        Field(v, "StartCapStyle", StartCapStyle);
        Field(v, "JoinStyle", JoinStyle);
        Field(v, "NoHScaleFlag", NoHScaleFlag);
        Field(v, "NoVScaleFlag", NoVScaleFlag);
        Field(v, "PixelHintingFlag", PixelHintingFlag);
        Field(v, "NoClose", NoClose);
        Field(v, "EndCapStyle", EndCapStyle);
        if (JoinStyle == joinMiter) Field(v, "MiterLimitFactor", MiterLimitFactor);
        bool hasFill = FillType.has_value();
        if (v.Has("FillType", hasFill)) {
            // The fill has to exist before the visitor enters it, since the callback dereferences
            // FillType.
            if (v.Building()) FillType.emplace();
            v.Object("FillType", [this](FieldVisitor& f) { FillType->Fields(f); });
            return;
        }
        if (v.Building()) FillType.reset();
    }
    ColorField(v, "StartColor", StartColor);
    ColorField(v, "EndColor", EndColor);
}

// --- the tag -----------------------------------------------------------------------

void TSWFDefineMorphShape::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineMorphShape&>(source);
    CharacterID = other.CharacterID;
    StartBounds.Assign(other.StartBounds);
    EndBounds.Assign(other.EndBounds);
    StartEdgeBounds.Assign(other.StartEdgeBounds);
    EndEdgeBounds.Assign(other.EndEdgeBounds);
    UsesNonScalingStrokes = other.UsesNonScalingStrokes;
    UsesScalingStrokes = other.UsesScalingStrokes;
    MorphFillStyles = other.MorphFillStyles;
    MorphLineStyles = other.MorphLineStyles;
    // Both edge lists are emptied before copying, so that this tag's earlier records do not stay
    // in front of the source's.
    StartEdges.clear();
    CopyShapeRecords(other.StartEdges, StartEdges);
    EndEdges.clear();
    CopyShapeRecords(other.EndEdges, EndEdges);
}

// Describes the first thing that keeps the two edge lists from being paired, or returns an empty
// string if there is none. The index in the style message counts all end records, while the one in
// the last message counts only moves and edges.
std::string TSWFDefineMorphShape::EdgeProblem() const {
    for (size_t i = 0; i < EndEdges.size(); ++i) {
        if (EndEdges[i]->ShapeRecordKind != shapeStyleChange) continue;
        const auto& change = static_cast<const TSWFStyleChangeRecord&>(*EndEdges[i]);
        if (change.StateFillStyle0 || change.StateFillStyle1 || change.StateLineStyle || change.StateNewStyles) {
            return "EndEdges[" + std::to_string(i) + "] changes styles; the end edges only move";
        }
    }
    const auto start = PairedKinds(StartEdges), end = PairedKinds(EndEdges);
    if (start.size() != end.size()) {
        return "the start has " + std::to_string(start.size()) + " moves and edges and the end " +
               std::to_string(end.size()) + "; a morph pairs them one to one";
    }
    // The sizes are known to be equal here, which this form of std::mismatch needs to stay within
    // the second list. If the start has a move and two straight edges and the end a move, a
    // straight and a curved edge, the message names number 2.
    const auto differ = std::mismatch(start.begin(), start.end(), end.begin());
    if (differ.first != start.end()) {
        const size_t at = static_cast<size_t>(differ.first - start.begin());
        return std::string("move or edge ") + std::to_string(at) + " is " + KindName(start[at]) + " at the start and " +
               KindName(end[at]) + " at the end";
    }
    return {};
}

void TSWFDefineMorphShape::ReadBody(TBitsEngine& engine) {
    ByteStream& stream = engine.Stream;
    const bool second = TagID == tagDefineMorphShape2;
    CharacterID = engine.ReadWord();
    StartBounds.FromRec(engine.ReadRectRec());
    EndBounds.FromRec(engine.ReadRectRec());
    if (second) {
        StartEdgeBounds.FromRec(engine.ReadRectRec());
        EndEdgeBounds.FromRec(engine.ReadRectRec());
        const uint8_t flags = engine.ReadByte();
        UsesNonScalingStrokes = flags & 0x02;
        UsesScalingStrokes = flags & 0x01;
    }
    // Counted from the byte after this field, which is why the position is taken only after
    // reading it.
    const uint32_t offset = engine.ReadDWord();
    const uint64_t offsetEnd = stream.Position();
    // Every style takes at least a byte, so the counts run into the end of
    // the body before they run into memory.
    MorphFillStyles.clear();
    for (size_t i = 0, count = ReadCount(engine); i < count; ++i) {
        MorphFillStyles.emplace_back();
        MorphFillStyles.back().Read(engine);
    }
    MorphLineStyles.clear();
    for (size_t i = 0, count = ReadCount(engine); i < count; ++i) {
        MorphLineStyles.emplace_back();
        // Must precede Read, which branches on it.
        MorphLineStyles.back().Style2 = second;
        MorphLineStyles.back().Read(engine);
    }
    StartEdges.clear();
    const uint8_t widths = engine.ReadByte();
    ReadShapeRecords(engine, StartEdges, widths >> 4, widths & 0x0F, true);
    // The end edges are read straight on rather than sought, so the offset serves as a check. If
    // the field ends at 40 and the end edges start at 140, it has to be 100.
    if (offsetEnd + offset != stream.Position()) {
        throw FormatError("Offset " + std::to_string(offset) + " does not lead to the end edges, which start " +
                          std::to_string(stream.Position() - offsetEnd) + " bytes after it");
    }
    EndEdges.clear();
    const uint8_t endWidths = engine.ReadByte();
    ReadShapeRecords(engine, EndEdges, endWidths >> 4, endWidths & 0x0F, true);
    // Only the start edges are tested against the style lists, as the end edges are not meant to
    // select styles.
    if (const std::string stray = StrayStyleIndex(StartEdges, MorphFillStyles.size(), MorphLineStyles.size());
        !stray.empty()) {
        throw FormatError(stray);
    }
}

// Both checks on the edges run before the first byte, so a shape they refuse leaves the stream
// untouched.
void TSWFDefineMorphShape::WriteBody(TBitsEngine& engine) {
    const bool second = TagID == tagDefineMorphShape2;
    if (const std::string problem = EdgeProblem(); !problem.empty()) throw ValueError(Subject() + ": " + problem);
    if (const std::string stray = StrayStyleIndex(StartEdges, MorphFillStyles.size(), MorphLineStyles.size());
        !stray.empty()) {
        throw ValueError(Subject() + ": " + stray);
    }
    ByteStream& stream = engine.Stream;
    engine.WriteWord(CharacterID);
    engine.WriteRect(StartBounds.ToRec());
    engine.WriteRect(EndBounds.ToRec());
    if (second) {
        engine.WriteRect(StartEdgeBounds.ToRec());
        engine.WriteRect(EndEdgeBounds.ToRec());
        engine.WriteByte(static_cast<uint8_t>((UsesNonScalingStrokes ? 0x02 : 0) | (UsesScalingStrokes ? 0x01 : 0)));
    }
    // The distance to the end edges is unknown until the styles and start edges are written, so
    // its place is kept and filled in below.
    const uint64_t offsetAt = stream.Position();
    engine.WriteDWord(0);
    WriteCount(engine, MorphFillStyles.size(), "fill");
    for (const auto& style : MorphFillStyles) style.Write(engine);
    WriteCount(engine, MorphLineStyles.size(), "line");
    for (auto& style : MorphLineStyles) {
        // The tag decides the form of its lines, whatever they were set to before. In a plain
        // morph shape, a line that needs the extended form then throws in Write.
        style.Style2 = second;
        style.Write(engine);
    }
    // Style indexes run from 0, for no style, up to the count itself, so the count must fit: 3
    // styles need 2 bits and 4 need 3.
    const auto bits = [](size_t count) { return static_cast<uint8_t>(UnsignedBitCount(static_cast<uint32_t>(count))); };
    WriteShapeRecords(engine, StartEdges, bits(MorphFillStyles.size()), bits(MorphLineStyles.size()), true, false,
                      "StartEdges");
    const uint64_t endAt = stream.Position();
    stream.Seek(offsetAt);
    // The 4 bytes of the field are taken off because ReadBody counts from behind it: with the
    // field at 36 and the end edges at 140, the value is 100.
    engine.WriteDWord(static_cast<uint32_t>(endAt - offsetAt - 4));
    stream.Seek(endAt);
    // Widths of 0 are enough, since EdgeProblem has already refused end edges that select a style.
    WriteShapeRecords(engine, EndEdges, 0, 0, true, false, "EndEdges");
}

void TSWFDefineMorphShape::Fields(FieldVisitor& v) {
    Field(v, "CharacterID", CharacterID);
    v.Object("StartBounds", [this](FieldVisitor& r) { VisitRect(r, StartBounds); });
    v.Object("EndBounds", [this](FieldVisitor& r) { VisitRect(r, EndBounds); });
    // These fields exist only in the second form, so TagID must be set before the visit.
    if (TagID == tagDefineMorphShape2) {
        v.Object("StartEdgeBounds", [this](FieldVisitor& r) { VisitRect(r, StartEdgeBounds); });
        v.Object("EndEdgeBounds", [this](FieldVisitor& r) { VisitRect(r, EndEdgeBounds); });
        Field(v, "UsesNonScalingStrokes", UsesNonScalingStrokes);
        Field(v, "UsesScalingStrokes", UsesScalingStrokes);
    }
    v.List("MorphFillStyles", MorphFillStyles.size(), Resizer(MorphFillStyles),
           [this](FieldVisitor& e, size_t i) { MorphFillStyles[i].Fields(e); });
    v.List("MorphLineStyles", MorphLineStyles.size(), Resizer(MorphLineStyles),
           [this](FieldVisitor& e, size_t i) { MorphLineStyles[i].Fields(e); });
    VisitShapeRecords(v, "StartEdges", StartEdges);
    VisitShapeRecords(v, "EndEdges", EndEdges);
}

}  // namespace marblewick
