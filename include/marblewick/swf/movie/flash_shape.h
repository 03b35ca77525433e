// TFlashShape: a shape character built by drawing. It holds fill and line
// styles (solid, linear and radial gradient, and bitmap fills), draws with
// TFlashEdges or the rectangle, rounded rectangle, ellipse and polygon
// helpers, and writes the smallest shape tag that holds what was used:
// DefineShape4 for line caps, joins or scaling flags and focal gradients,
// DefineShape3 when a colour has alpha, DefineShape2 past 255 styles, else
// DefineShape. Its bounds follow from what is drawn, curves and line widths
// included.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <marblewick/swf/movie/flash_object.h>
#include <marblewick/swf/movie/outline_builder.h>
#include <marblewick/swf/tags/shape_tags.h>

namespace marblewick {

class TFlashImage;

// A colour record from its channels. Every method that takes a colour also
// takes the TSWFRGBAValue of MakeRGBA, the one way the guide states colours.
TSWFRGBA MakeColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
// The colour record of a TSWFRGBAValue (red in the lowest byte).
TSWFRGBA MakeColor(TSWFRGBAValue color);

struct TGradientStop {
    TGradientStop() = default;
    TGradientStop(uint8_t ratio, const TSWFRGBA& color) : Ratio(ratio), Color(color) {}
    TGradientStop(uint8_t ratio, TSWFRGBAValue color) : Ratio(ratio), Color(MakeColor(color)) {}

    uint8_t Ratio = 0;  // 0 at the gradient's start, 255 at its end
    TSWFRGBA Color;
};

// How a line ends and turns, and how it scales (DefineShape4).
struct TLineOptions {
    uint8_t StartCap = capRound;  // TSWFCapStyle
    uint8_t EndCap = capRound;
    uint8_t Join = joinRound;  // TSWFJoinStyle
    double MiterLimit = 3;     // with a miter join: how far it may reach, in half widths
    bool NoHScale = false;     // the width stays as the movie scales horizontally
    bool NoVScale = false;
    bool PixelHinting = false;
    bool NoClose = false;  // a closed path's ends get caps, not a join
};

class TFlashShape : public TFlashVisualObject {
public:
    TFlashShape();

    void Assign(const TBasedSWFObject& source) override;
    void OwnerChanged() override;
    // 1, 2 or 3 for the tag written; 8 when a bitmap fill is not smoothed
    // and for DefineShape4.
    uint8_t RequiredVersion() const override;
    void WriteTag(TBitsEngine& engine) override;

    // Styles; each returns the index that selects it, counting from 1.
    // Lengths and positions are in the shape's units (pixels in a movie in
    // pixel-unit mode, else twips).
    uint16_t AddSolidFill(const TSWFRGBA& color);
    uint16_t AddSolidFill(TSWFRGBAValue color) { return AddSolidFill(MakeColor(color)); }
    // A gradient across the box (left, top, width, height), turned by angle
    // degrees about its centre: a linear one runs from the box's left edge
    // to its right; a radial one fills the ellipse inside the box. At most
    // eight stops, with ratios rising: ValueError otherwise.
    uint16_t AddLinearGradient(const std::vector<TGradientStop>& stops, int32_t left, int32_t top, int32_t width,
                               int32_t height, double angle = 0);
    uint16_t AddRadialGradient(const std::vector<TGradientStop>& stops, int32_t left, int32_t top, int32_t width,
                               int32_t height);
    // A radial gradient whose focus moves from the centre along its width:
    // -1 at the left edge, 1 at the right (DefineShape4).
    uint16_t AddFocalGradient(const std::vector<TGradientStop>& stops, int32_t left, int32_t top, int32_t width,
                              int32_t height, double focalPoint);
    // The picture with its top-left corner at (left, top), one picture pixel
    // to one pixel (20 twips). type: one of the four bitmap fill types.
    uint16_t AddBitmapFill(const TFlashImage& image, int32_t left, int32_t top,
                           uint8_t type = fillClippedBitmap);
    // A fill style given in full; the shape takes it.
    uint16_t AddFillStyle(std::unique_ptr<TSWFFillStyle> style);
    // width: the pen's width in the shape's units (0: hairline).
    uint16_t AddLineStyle(uint16_t width, const TSWFRGBA& color);
    uint16_t AddLineStyle(uint16_t width, TSWFRGBAValue color) { return AddLineStyle(width, MakeColor(color)); }
    // With caps, join and scaling (DefineShape4); ValueError for a cap or
    // join past the defined ones.
    uint16_t AddLineStyle(uint16_t width, const TSWFRGBA& color, const TLineOptions& options);
    uint16_t AddLineStyle(uint16_t width, TSWFRGBAValue color, const TLineOptions& options) {
        return AddLineStyle(width, MakeColor(color), options);
    }

    // The styles of what is drawn next; 0 for none.
    void SetFillStyle0(uint16_t index);
    void SetFillStyle1(uint16_t index);
    void SetLineStyle(uint16_t index);
    // Fill style 1 for the helpers' shapes, drawn clockwise on screen.
    void SetFill(uint16_t index) { SetFillStyle1(index); }

    // Pen drawing: moves, lines and curves in the shape's units.
    TFlashEdges& Edges() { return edges_; }

    // Closed figures, each starting with a move to its first point.
    void Rectangle(int32_t left, int32_t top, int32_t width, int32_t height);
    void RoundedRectangle(int32_t left, int32_t top, int32_t width, int32_t height, int32_t radius);
    // Eight quadratic curves through the ellipse.
    void Ellipse(int32_t centerX, int32_t centerY, int32_t radiusX, int32_t radiusY);
    void Polygon(const std::vector<std::pair<int32_t, int32_t>>& points);

    // The bounds in twips of what is drawn, each edge's line around it
    // included (half its width, more for square caps and miter joins).
    TRect Bounds() const;
    // The tag the shape writes (its class follows what the shape uses),
    // holding copies of the styles and records.
    std::unique_ptr<TSWFDefineShape> MakeTag() const;

    TSWFFillStyles FillStyles;
    TSWFLineStyles LineStyles;
    TSWFShapeRecords Records;

private:
    int32_t Twips(int64_t value) const;
    bool UsesAlpha() const;
    bool NeedsShape4() const;
    uint16_t ChosenTag() const;
    TRect BoundsOf(bool withLines) const;

    TFlashEdges edges_;
};

}  // namespace marblewick
