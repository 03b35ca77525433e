// Shape styles (line, solid, bitmap and gradient fills) and the four kinds of
// shape record, with their bit layouts, the reader of a record list and the
// copy of one.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <marblewick/swf/core/field_visitor.h>
#include <marblewick/swf/core/geometry_records.h>

namespace marblewick {

class TSWFFillStyle;

// Line caps and joins of a LINESTYLE2.
enum TSWFCapStyle : uint8_t { capRound = 0, capNone = 1, capSquare = 2 };
enum TSWFJoinStyle : uint8_t { joinRound = 0, joinBevel = 1, joinMiter = 2 };

// A line style: a width and a colour (LINESTYLE), or in DefineShape4 the
// second form (LINESTYLE2), with caps, join, scaling flags, and a fill in
// place of the colour.
class TSWFLineStyle {
public:
    TSWFLineStyle();
    ~TSWFLineStyle();
    void Assign(const TSWFLineStyle& source);
    // The form follows Style2; a fill type the format does not define is
    // refused (FormatError).
    void ReadFromStream(TBitsEngine& engine);
    // Refuses (ValueError) caps and joins past the defined ones, and a
    // fill asked for without one.
    void WriteToStream(TBitsEngine& engine);
    void Fields(FieldVisitor& v);
    // True when the style says something only LINESTYLE2 can carry.
    bool NeedsStyle2() const;

    TSWFRGBA Color{false};
    uint16_t Width = 0;
    bool Style2 = false;
    uint8_t StartCapStyle = capRound;
    uint8_t JoinStyle = joinRound;
    bool HasFillFlag = false;
    bool NoHScaleFlag = false;
    bool NoVScaleFlag = false;
    bool PixelHintingFlag = false;
    bool NoClose = false;
    uint8_t EndCapStyle = capRound;
    uint16_t MiterLimitFactor = 3 << 8;  // 8.8; stored with a miter join only
    std::unique_ptr<TSWFFillStyle> FillType;  // with HasFillFlag
};

enum FillStyleTypes : uint8_t {
    fillSolid = 0x00,
    fillLinearGradient = 0x10,
    fillRadialGradient = 0x12,
    fillFocalRadialGradient = 0x13,  // DefineShape4
    fillRepeatingBitmap = 0x40,
    fillClippedBitmap = 0x41,
    fillNonSmoothedRepeatingBitmap = 0x42,
    fillNonSmoothedClippedBitmap = 0x43,
};

class TSWFFillStyle {
public:
    virtual ~TSWFFillStyle() = default;
    virtual void Assign(const TSWFFillStyle& source);
    // Reads the style after its type byte.
    virtual void ReadFromStream(TBitsEngine& engine) = 0;
    // Writes the type byte and the style.
    virtual void WriteToStream(TBitsEngine& engine) = 0;
    // The fields after the type, which the style list describes.
    virtual void Fields(FieldVisitor& v) = 0;

    bool HasAlpha = false;
    uint8_t FillStyleType = 0;

protected:
    explicit TSWFFillStyle(uint8_t type) : FillStyleType(type) {}
};

// A new fill style object for a type byte. Throws FormatError for a type
// the format does not define.
std::unique_ptr<TSWFFillStyle> CreateFillStyle(uint8_t type);

class TSWFColorFill : public TSWFFillStyle {
public:
    TSWFColorFill() : TSWFFillStyle(fillSolid) {}
    void Assign(const TSWFFillStyle& source) override;
    void ReadFromStream(TBitsEngine& engine) override;
    void WriteToStream(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    TSWFRGBA Color{false};
};

class TSWFImageFill : public TSWFFillStyle {
public:
    TSWFImageFill() : TSWFFillStyle(fillClippedBitmap) {}
    void Assign(const TSWFFillStyle& source) override;
    void ReadFromStream(TBitsEngine& engine) override;
    void WriteToStream(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    uint16_t BitmapID = 0;
    TSWFMatrix BitmapMatrix;
};

// A gradient: linear, radial or (DefineShape4) focal radial. Its entry
// count, spread and interpolation share one byte.
class TSWFGradientFill : public TSWFFillStyle {
public:
    static constexpr int kMaxEntries = 15;
    // The most entries shapes before DefineShape4 carry.
    static constexpr int kMaxEntriesBeforeShape4 = 8;

    TSWFGradientFill();
    void Assign(const TSWFFillStyle& source) override;
    void ReadFromStream(TBitsEngine& engine) override;
    void WriteToStream(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    // Entries count from 1 to 15.
    TSWFRGBA& GetGradientColor(int index);
    // The colour of an entry, or nullptr when it was never created.
    const TSWFRGBA* GradientColor(int index) const { return colors_.at(static_cast<size_t>(index - 1)).get(); }
    struct GradientRec {
        TSWFRGBAValue Color;
        uint8_t Ratio;
    };
    GradientRec GetGradientRec(int index);
    void SetRatio(int index, uint8_t ratio) { Ratio[index - 1] = ratio; }

    uint8_t GradientCount = 0;
    uint8_t SpreadMode = 0;         // 0 pad, 1 reflect, 2 repeat
    uint8_t InterpolationMode = 0;  // 0 normal RGB, 1 linear RGB
    int16_t FocalPoint = 0;         // 8.8, -1 to 1: the focal radial gradient's
    TSWFMatrix GradientMatrix;
    std::array<uint8_t, kMaxEntries> Ratio{};

private:
    std::array<std::unique_ptr<TSWFRGBA>, kMaxEntries> colors_;
};

// The bits of each delta of an edge record: 2 to 17, as its 4-bit field
// states. Where the usual count asks for more, the exact two's complement
// width may still fit (-65536 takes 17 bits); beyond that the edge cannot be
// stated: ValueError.
int EdgeWidth(std::initializer_list<int32_t> deltas);
// The bits of each coordinate of a style change's move: at most 31, as its
// 5-bit field states. Where the usual count asks for 32, the exact two's
// complement width may still fit (-2^30 takes 31 bits); beyond: ValueError.
int MoveWidth(int32_t dx, int32_t dy);

enum ShapeRecordKinds : uint8_t { shapeEnd = 0, shapeStyleChange = 1, shapeStraightEdge = 2, shapeCurvedEdge = 3 };
// "End", "StyleChange", "StraightEdge" or "CurvedEdge".
const char* ShapeRecordKindName(uint8_t kind);

class TSWFShapeRecord {
public:
    virtual ~TSWFShapeRecord() = default;
    virtual void Assign(const TSWFShapeRecord&) {}
    // Writes the record's bits; no record aligns to a byte.
    virtual void WriteToStream(TBitsEngine& engine) = 0;
    // The record's fields, its Kind first (which building has read to make
    // the record).
    void Fields(FieldVisitor& v);

    uint8_t ShapeRecordKind;

protected:
    explicit TSWFShapeRecord(uint8_t kind) : ShapeRecordKind(kind) {}
};

// An owned list of shape records in drawing order.
using TSWFShapeRecords = std::vector<std::unique_ptr<TSWFShapeRecord>>;

class TSWFEndShapeRecord : public TSWFShapeRecord {
public:
    TSWFEndShapeRecord() : TSWFShapeRecord(shapeEnd) {}
    void Assign(const TSWFShapeRecord& source) override;
    void WriteToStream(TBitsEngine& engine) override;

    // The bits that fill the byte after the record, as stored (writers
    // store zeros); written by WriteShapeRecords as it aligns.
    uint8_t Padding = 0;
};

// How an edge was stored where a writer would store it otherwise: as a
// general line though one delta is 0, or a line of no length at all.
enum EdgeLineForm : uint8_t { lineFormWriters = 0, lineFormGeneral = 1, lineFormHorizontal = 2, lineFormVertical = 3 };

class TSWFStraightEdgeRecord : public TSWFShapeRecord {
public:
    TSWFStraightEdgeRecord() : TSWFShapeRecord(shapeStraightEdge) {}
    TSWFStraightEdgeRecord(int32_t dx, int32_t dy) : TSWFShapeRecord(shapeStraightEdge), DeltaX(dx), DeltaY(dy) {}
    void Assign(const TSWFShapeRecord& source) override;
    void WriteToStream(TBitsEngine& engine) override;

    int32_t DeltaX = 0;
    int32_t DeltaY = 0;
    // As stored, where not as a writer stores it: the width of the deltas
    // (0: the narrowest, 2 to 17 otherwise) and the form of the line. Not
    // used by a style change.
    uint8_t NumBits = 0;
    uint8_t LineForm = lineFormWriters;

protected:
    explicit TSWFStraightEdgeRecord(uint8_t kind) : TSWFShapeRecord(kind) {}
};

class TSWFStyleChangeRecord : public TSWFStraightEdgeRecord {
public:
    TSWFStyleChangeRecord() : TSWFStraightEdgeRecord(shapeStyleChange) {}
    void Assign(const TSWFShapeRecord& source) override;
    void WriteToStream(TBitsEngine& engine) override;

    // The style lists; asking for one switches the new-styles part on.
    std::vector<std::unique_ptr<TSWFFillStyle>>& GetFillStyles();
    std::vector<std::unique_ptr<TSWFLineStyle>>& GetLineStyles();
    const std::vector<std::unique_ptr<TSWFFillStyle>>& FillStyles() const { return fillStyles_; }
    const std::vector<std::unique_ptr<TSWFLineStyle>>& LineStyles() const { return lineStyles_; }
    void SetFill0Id(uint16_t id);
    void SetFill1Id(uint16_t id);
    void SetLineId(uint16_t id);

    uint8_t FillBits = 0;
    uint8_t LineBits = 0;
    // As stored, where other than a writer stores them: the move's width
    // (0: the narrowest; used while the move fits it), and the index widths
    // after new styles (none: the narrowest).
    uint8_t MoveBits = 0;
    std::optional<uint8_t> StoredFillBits;
    std::optional<uint8_t> StoredLineBits;
    uint16_t Fill0Id = 0;
    uint16_t Fill1Id = 0;
    uint16_t LineId = 0;
    bool StateFillStyle0 = false;
    bool StateFillStyle1 = false;
    bool StateLineStyle = false;
    bool StateMoveTo = false;
    bool StateNewStyles = false;
    bool HasAlpha = false;
    bool LineStyles2 = false;  // new line styles in the second form (DefineShape4)

private:
    std::vector<std::unique_ptr<TSWFFillStyle>> fillStyles_;
    std::vector<std::unique_ptr<TSWFLineStyle>> lineStyles_;
};

class TSWFCurvedEdgeRecord : public TSWFShapeRecord {
public:
    TSWFCurvedEdgeRecord() : TSWFShapeRecord(shapeCurvedEdge) {}
    void Assign(const TSWFShapeRecord& source) override;
    void WriteToStream(TBitsEngine& engine) override;

    int32_t AnchorDeltaX = 0;
    int32_t AnchorDeltaY = 0;
    int32_t ControlDeltaX = 0;
    int32_t ControlDeltaY = 0;
    uint8_t NumBits = 0;  // as the straight edge's
};

using TSWFFillStyles = std::vector<std::unique_ptr<TSWFFillStyle>>;
using TSWFLineStyles = std::vector<std::unique_ptr<TSWFLineStyle>>;

// The fill and line style arrays of a shape: a count, 0xFF then a 16-bit
// count when extended counts are allowed (every shape tag but the first),
// then the styles, with RGBA colours when alpha is set, and line styles in
// the second form when lineStyles2 is. Writing more styles than the count
// can state throws ValueError.
void ReadStyleArrays(TBitsEngine& engine, TSWFFillStyles& fills, TSWFLineStyles& lines, bool alpha, bool extended,
                     bool lineStyles2 = false);
void WriteStyleArrays(TBitsEngine& engine, TSWFFillStyles& fills, TSWFLineStyles& lines, bool alpha, bool extended,
                      bool lineStyles2 = false);

// Copies of style lists, appended to the destinations.
void CopyStyleArrays(const TSWFFillStyles& fills, const TSWFLineStyles& lines, TSWFFillStyles& fillCopies,
                     TSWFLineStyles& lineCopies);

// Reads the records of one shape up to and including its end record, then
// drops the rest of the partial byte. alpha says whether the shape's colours
// are RGBA (none: they are). Throws FormatError on malformed records.
void ReadShapeRecords(TBitsEngine& engine, TSWFShapeRecords& records, int fillBits, int lineBits,
                      std::optional<bool> alpha, bool lineStyles2 = false);

// Writes the 4-bit style index widths, then the records with them (new
// styles widen them for the records after), then an end record unless the
// records hold one, and aligns to a byte. An error names the record as
// name[i].
void WriteShapeRecords(TBitsEngine& engine, TSWFShapeRecords& records, uint8_t fillBits, uint8_t lineBits, bool alpha,
                       bool lineStyles2, const char* name);

// The first style index that selects no style of the arrays in force where
// it stands (new styles replace the arrays for the records after them), as
// a message; empty when every index selects a style or none (0).
std::string StrayStyleIndex(const TSWFShapeRecords& records, size_t fills, size_t lines);

// Appends a copy of every source record to destination; an empty source
// clears destination instead.
void CopyShapeRecords(const TSWFShapeRecords& source, TSWFShapeRecords& destination);

// The style lists and the record list of a shape as fields. In a summary,
// the records show as their counts (ShapeRecordCounts).
void VisitFillStyles(FieldVisitor& v, const char* name, TSWFFillStyles& styles);
void VisitLineStyles(FieldVisitor& v, const char* name, TSWFLineStyles& styles);
void VisitShapeRecords(FieldVisitor& v, const char* name, TSWFShapeRecords& records);
void ShapeRecordCounts(FieldVisitor& v, const TSWFShapeRecords& records);

}  // namespace marblewick
