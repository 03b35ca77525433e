// TFlashEdges: pen-style drawing (move, line, quadratic curve, close) in
// absolute coordinates, turned into the relative shape records of a shape.
#pragma once

#include <cstdint>

#include <marblewick/swf/tags/shape_records.h>

namespace marblewick {

class TBasedSWFStream;

// The pieces a straight move of (dx, dy) is cut into so that each stays
// within +-65535 units on an axis: equal parts, rounded half to even, that
// add up to the whole. Calls piece(dx, dy) for each; none for no move.
void SplitLine(int64_t dx, int64_t dy, void (*piece)(void* context, int32_t dx, int32_t dy), void* context);

template <typename Piece>
void SplitLine(int64_t dx, int64_t dy, Piece&& piece) {
    if (dx >= -65535 && dx <= 65535 && dy >= -65535 && dy <= 65535) {
        if (dx != 0 || dy != 0) piece(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
        return;
    }
    SplitLine(
        dx, dy, [](void* context, int32_t x, int32_t y) { (*static_cast<Piece*>(context))(x, y); }, &piece);
}

class TFlashEdges {
public:
    // When the opening record, a style change that selects fill style 1,
    // goes into Records: at once, or at the first drawing call (or Open),
    // so that a builder that never draws costs no record.
    enum Opening { OpenNow, OpenLater };

    // Records: where the records go; not owned, it must outlive the builder.
    explicit TFlashEdges(TSWFShapeRecords& records, Opening opening = OpenNow);

    // Adds the opening record if it is still to come.
    void Open();
    // Empties Records; the opening record comes again as the opening says.
    void Clear(Opening opening);
    bool Opened() const { return opened_; }

    uint8_t UnitFactor() const;
    // The last record if it is a style change, else a new one appended.
    TSWFStyleChangeRecord& CurrentStyleChange();
    TSWFStyleChangeRecord& MoveTo(int32_t x, int32_t y);
    // Lines longer than 65535 units on an axis are cut into equal pieces.
    // Returns the last straight edge made, or nullptr when nothing moved.
    TSWFStraightEdgeRecord* LineTo(int32_t x, int32_t y);
    TSWFStraightEdgeRecord* LineBy(int32_t dx, int32_t dy);
    // One quadratic segment. A curve whose points lie on one line becomes a
    // straight edge (nullptr is returned then, and when the anchor is the pen).
    TSWFCurvedEdgeRecord* CurveTo(int32_t controlX, int32_t controlY, int32_t anchorX, int32_t anchorY);
    // A straight edge back to the start of the contour, unless the pen is there.
    void ClosePath();
    // Negates the x and/or y deltas of every record.
    void Mirror(bool flipX, bool flipY);

    int32_t PenX = 0;
    int32_t PenY = 0;
    bool RawUnits = false;
    int32_t StartX = 0;
    int32_t StartY = 0;
    TSWFShapeRecords* Records;         // not owned
    TBasedSWFStream* Owner = nullptr;  // not owned; gives the unit factor when set

private:
    bool opened_ = false;
};

}  // namespace marblewick
