// Morph shapes: DefineMorphShape and DefineMorphShape2. One set of edges
// drawn twice, at the start and at the end of a morph, with styles that
// pair a start and an end value; a placement's ratio (0 to 65535) picks
// the shape between.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <marblewick/swf/core/geometry_records.h>
#include <marblewick/swf/tags/shape_records.h>
#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

struct TSWFMorphGradientEntry {
    uint8_t StartRatio = 0;
    TSWFRGBAValue StartColor = 0;
    uint8_t EndRatio = 0;
    TSWFRGBAValue EndColor = 0;
    bool operator==(const TSWFMorphGradientEntry&) const = default;
};

// A fill of a morph shape; which fields it uses follows from its type, as
// for the fills of a shape (solid: the colours; gradients: the matrices
// and entries, and the focal points of a focal gradient; bitmaps: the
// bitmap and the matrices).
struct TSWFMorphFillStyle {
    uint8_t FillStyleType = fillSolid;
    TSWFRGBAValue StartColor = 0;
    TSWFRGBAValue EndColor = 0;
    TSWFMatrix StartMatrix;
    TSWFMatrix EndMatrix;
    uint8_t SpreadMode = 0;
    uint8_t InterpolationMode = 0;
    std::vector<TSWFMorphGradientEntry> Gradient;  // 1 to 15 entries
    int16_t StartFocalPoint = 0;                   // 8.8
    int16_t EndFocalPoint = 0;
    uint16_t BitmapId = 0;

    // A type the format does not define is refused (FormatError).
    void Read(TBitsEngine& engine);
    // A gradient of no entries or more than 15 is refused (ValueError).
    void Write(TBitsEngine& engine) const;
    void Fields(FieldVisitor& v);
};

// A line of a morph shape: start and end widths and colours, or in
// DefineMorphShape2 the second form, with caps, join, scaling and a fill.
struct TSWFMorphLineStyle {
    uint16_t StartWidth = 0;
    uint16_t EndWidth = 0;
    TSWFRGBAValue StartColor = 0;
    TSWFRGBAValue EndColor = 0;
    bool Style2 = false;
    uint8_t StartCapStyle = capRound;
    uint8_t JoinStyle = joinRound;
    bool NoHScaleFlag = false;
    bool NoVScaleFlag = false;
    bool PixelHintingFlag = false;
    bool NoClose = false;
    uint8_t EndCapStyle = capRound;
    uint16_t MiterLimitFactor = 3 << 8;
    std::optional<TSWFMorphFillStyle> FillType;  // HasFillFlag

    bool NeedsStyle2() const;
    void Read(TBitsEngine& engine);
    void Write(TBitsEngine& engine) const;
    void Fields(FieldVisitor& v);
};

class TSWFDefineMorphShape : public TSWFObject {
public:
    TSWFDefineMorphShape() : TSWFObject(tagDefineMorphShape) {}
    void Assign(const TBasedSWFObject& source) override;
    // 3; DefineMorphShape2 8.
    uint8_t RequiredVersion() const override { return TagID == tagDefineMorphShape2 ? 8 : 3; }
    // An Offset that does not lead to the end edges is refused
    // (FormatError), as are style indices that select no style.
    void ReadBody(TBitsEngine& engine) override;
    // Refuses (ValueError) end edges that differ from the start edges in
    // count or kind, end edges that change styles, and lines of the second
    // form in the first tag.
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::optional<uint16_t> CharacterId() const override { return CharacterID; }
    // What keeps the two sets of edges from morphing, or empty.
    std::string EdgeProblem() const;

    uint16_t CharacterID = 0;
    TSWFRect StartBounds;
    TSWFRect EndBounds;
    // DefineMorphShape2: the bounds without the lines, and the stroke flags.
    TSWFRect StartEdgeBounds;
    TSWFRect EndEdgeBounds;
    bool UsesNonScalingStrokes = false;
    bool UsesScalingStrokes = false;
    std::vector<TSWFMorphFillStyle> MorphFillStyles;
    std::vector<TSWFMorphLineStyle> MorphLineStyles;
    TSWFShapeRecords StartEdges;  // end with an end record once read
    TSWFShapeRecords EndEdges;

protected:
    explicit TSWFDefineMorphShape(uint16_t tagID) : TSWFObject(tagID) {}
};

class TSWFDefineMorphShape2 : public TSWFDefineMorphShape {
public:
    TSWFDefineMorphShape2() : TSWFDefineMorphShape(tagDefineMorphShape2) {}
};

}  // namespace marblewick
