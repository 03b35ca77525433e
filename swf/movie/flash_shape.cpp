/*
 * Builds a vector shape in memory from fill styles, line styles and edge records, and writes it as
 * a DefineShape tag. The Add methods append a style and return its index, which the Set methods
 * then select for the edges that follow. Drawing calls go through edges_, which works on Records
 * and keeps the pen. Bounds, the choice of tag and the tag itself are worked out afresh from those
 * lists at each call, so nothing has to be kept in step after an edit.
 */
#include <marblewick/swf/movie/flash_shape.h>

#include <marblewick/platform/errors.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

#include "swf/core/rounding.h"
#include <marblewick/swf/movie/flash_image.h>
#include <marblewick/swf/movie/flash_movie.h>

namespace marblewick {
namespace {

// The gradient square spans -16384 to 16384 twips on each axis.
constexpr double kGradientSide = 32768.0;

int32_t Fixed16(double value) { return RoundToInt32(value * 65536.0); }

bool ColorHasAlpha(const TSWFRGBA& color) { return color.A != 255; }

// Fills that are neither solid nor gradient, bitmap fills among them, answer false, so they do not
// raise the tag version by themselves.
bool FillHasAlpha(const TSWFFillStyle& style) {
    if (const auto* solid = dynamic_cast<const TSWFColorFill*>(&style)) return ColorHasAlpha(solid->Color);
    if (const auto* gradient = dynamic_cast<const TSWFGradientFill*>(&style)) {
        // Gradient entries count from 1, as they do in MakeGradient.
        for (int i = 1; i <= gradient->GradientCount; ++i) {
            const TSWFRGBA* color = gradient->GradientColor(i);
            if (color && ColorHasAlpha(*color)) return true;
        }
    }
    return false;
}

// Grows a box to hold points, each widened by a margin.
class BoundsBuilder {
public:
    void Add(double x, double y, double margin) {
        left_ = std::min(left_, x - margin), right_ = std::max(right_, x + margin);
        top_ = std::min(top_, y - margin), bottom_ = std::max(bottom_, y + margin);
    }
    TRect Box() const {
        // With no point added the sides still hold their inverted starting limits. Casting those
        // to int32_t would be undefined, so an empty shape gets a default box.
        if (left_ > right_) return {};
        // Rounds outward so nothing drawn falls outside: a margin of 0.5 around x = 10 spans 9.5
        // to 10.5 and gives 9 to 11.
        return {static_cast<int32_t>(std::floor(left_)), static_cast<int32_t>(std::floor(top_)),
                static_cast<int32_t>(std::ceil(right_)), static_cast<int32_t>(std::ceil(bottom_))};
    }

private:
    // Starts inverted, so the first point added sets all four sides.
    double left_ = std::numeric_limits<double>::max(), top_ = std::numeric_limits<double>::max();
    double right_ = std::numeric_limits<double>::lowest(), bottom_ = std::numeric_limits<double>::lowest();
};

// Where a quadratic curve turns on one axis, as a point on the curve.
void AddCurveExtreme(BoundsBuilder& box, double x0, double y0, double cx, double cy, double x1, double y1,
                     double margin) {
    // Each axis is solved on its own, but the whole point is added, since it lies on the curve and
    // can only widen the box to where the curve really goes.
    for (int axis = 0; axis < 2; ++axis) {
        const double p0 = axis ? y0 : x0, p1 = axis ? cy : cx, p2 = axis ? y1 : x1;
        const double denominator = p0 - 2 * p1 + p2;
        // Zero means the control lies midway between the ends on this axis. The curve then moves
        // at a steady rate there and has no turn, and the division below would fail.
        if (denominator == 0) continue;
        // Root of the curve's derivative. Ends at 0 with the control at 10 give t = -10 / -20 =
        // 0.5, and the curve turns at 5, only half way to its control.
        const double t = (p0 - p1) / denominator;
        // A turn at or beyond the ends adds nothing, as BoundsOf adds both end points itself.
        if (t <= 0 || t >= 1) continue;
        const double u = 1 - t;
        box.Add(u * u * x0 + 2 * t * u * cx + t * t * x1, u * u * y0 + 2 * t * u * cy + t * t * y1, margin);
    }
}

}  // namespace

TSWFRGBA MakeColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return MakeColor(MakeRGBA(r, g, b, a)); }

TSWFRGBA MakeColor(TSWFRGBAValue value) {
    // The top byte of the value is alpha. The colour is built with an alpha channel only when that
    // byte is not 255.
    TSWFRGBA color((value >> 24) != 255);
    color.SetRGBA(value);
    return color;
}

TFlashShape::TFlashShape() : edges_(Records) {}

void TFlashShape::Assign(const TBasedSWFObject& source) {
    TFlashVisualObject::Assign(source);
    const auto& other = dynamic_cast<const TFlashShape&>(source);
    FillStyles.clear();
    LineStyles.clear();
    Records.clear();
    CopyStyleArrays(other.FillStyles, other.LineStyles, FillStyles, LineStyles);
    CopyShapeRecords(other.Records, Records);
    // Edges are stored as steps from the pen, so the copy needs the source's pen and path start
    // for further drawing to continue from the right place.
    edges_.PenX = other.edges_.PenX, edges_.PenY = other.edges_.PenY;
    edges_.StartX = other.edges_.StartX, edges_.StartY = other.edges_.StartY;
    // The base Assign calls this only if it sets an owner, and then before RawUnits is copied.
    // Without this second call edges_ could go on converting by the old setting.
    OwnerChanged();
}

// edges_ holds its own copies of both values, so they are passed on whenever the owner changes.
void TFlashShape::OwnerChanged() {
    edges_.Owner = Owner;
    edges_.RawUnits = RawUnits;
}

// With a PixelMultiplier of 20, a value of 100 becomes 2000; with RawUnits set or no owner it
// stays 100.
int32_t TFlashShape::Twips(int64_t value) const { return static_cast<int32_t>(value * UnitFactor()); }

// Takes ownership of the style. The index counts from 1, so the first style added gives 1, and 0
// stays free to mean no style.
uint16_t TFlashShape::AddFillStyle(std::unique_ptr<TSWFFillStyle> style) {
    FillStyles.push_back(std::move(style));
    return static_cast<uint16_t>(FillStyles.size());
}

uint16_t TFlashShape::AddSolidFill(const TSWFRGBA& color) {
    auto fill = std::make_unique<TSWFColorFill>();
    fill->Color.Assign(color);
    return AddFillStyle(std::move(fill));
}

namespace {

// Checks the stops before creating anything, so a refused gradient leaves FillStyles as it was.
std::unique_ptr<TSWFGradientFill> MakeGradient(uint8_t type, const std::vector<TGradientStop>& stops) {
    if (stops.empty() || stops.size() > TSWFGradientFill::kMaxEntries) {
        throw ValueError("a gradient takes 1 to 15 stops (more than 8 need DefineShape4), not " +
                         std::to_string(stops.size()));
    }
    for (size_t i = 1; i < stops.size(); ++i) {
        // Equal neighbours pass and make a hard edge between two colours: 0, 128, 128, 255 is
        // accepted, while 128 followed by 100 is refused.
        if (stops[i].Ratio < stops[i - 1].Ratio) throw ValueError("gradient stop ratios must rise");
    }
    auto fill = std::make_unique<TSWFGradientFill>();
    fill->FillStyleType = type;
    fill->GradientCount = static_cast<uint8_t>(stops.size());
    for (size_t i = 0; i < stops.size(); ++i) {
        fill->SetRatio(static_cast<int>(i + 1), stops[i].Ratio);
        fill->GetGradientColor(static_cast<int>(i + 1)).Assign(stops[i].Color);
    }
    return fill;
}

}  // namespace

uint16_t TFlashShape::AddLinearGradient(const std::vector<TGradientStop>& stops, int32_t left, int32_t top,
                                        int32_t width, int32_t height, double angle) {
    auto fill = MakeGradient(fillLinearGradient, stops);
    const double radians = angle * std::numbers::pi / 180.0;
    // Scales the gradient square to the box. A width of 200 at 20 twips each is 4000, and 4000 /
    // 32768 becomes 8000 in 16.16.
    const double sx = Twips(width) / kGradientSide, sy = Twips(height) / kGradientSide;
    TSWFMatrix& m = fill->GradientMatrix;
    m.HasScale = true;
    m.ScaleX = Fixed16(std::cos(radians) * sx);
    m.ScaleY = Fixed16(std::cos(radians) * sy);
    // The two skews complete the rotation. Each axis keeps its own scale, sx for the gradient's x
    // axis and sy for its y axis, so at 90 degrees the colours run down the page while the scale
    // terms fall to about zero.
    if (angle != 0) {
        m.HasRotate = true;
        m.RotateSkew0 = Fixed16(std::sin(radians) * sx);
        m.RotateSkew1 = Fixed16(-std::sin(radians) * sy);
    }
    // The gradient square is centred on the origin, so the shift goes to the middle of the box and
    // not to its corner: left 10 and width 200 at 20 twips each give 200 + 2000 = 2200.
    m.TranslateX = Twips(int64_t{left}) + Twips(width) / 2;
    m.TranslateY = Twips(int64_t{top}) + Twips(height) / 2;
    return AddFillStyle(std::move(fill));
}

// Width and height scale apart, so a box that is not square turns the circle into an ellipse that
// reaches the middle of each side.
uint16_t TFlashShape::AddRadialGradient(const std::vector<TGradientStop>& stops, int32_t left, int32_t top,
                                        int32_t width, int32_t height) {
    auto fill = MakeGradient(fillRadialGradient, stops);
    TSWFMatrix& m = fill->GradientMatrix;
    m.HasScale = true;
    m.ScaleX = Fixed16(Twips(width) / kGradientSide);
    m.ScaleY = Fixed16(Twips(height) / kGradientSide);
    m.TranslateX = Twips(int64_t{left}) + Twips(width) / 2;
    m.TranslateY = Twips(int64_t{top}) + Twips(height) / 2;
    return AddFillStyle(std::move(fill));
}

uint16_t TFlashShape::AddFocalGradient(const std::vector<TGradientStop>& stops, int32_t left, int32_t top,
                                       int32_t width, int32_t height, double focalPoint) {
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(focalPoint >= -1 && focalPoint <= 1)) {
        throw ValueError("a focal point lies from -1 to 1 along the gradient's width, not " + std::to_string(focalPoint));
    }
    const uint16_t index = AddRadialGradient(stops, left, top, width, height);
    // AddRadialGradient has just appended its gradient, so the last style is that fill and the
    // cast holds. Only the type and the focal point still differ.
    auto& fill = static_cast<TSWFGradientFill&>(*FillStyles.back());
    fill.FillStyleType = fillFocalRadialGradient;
    // Stored as 8.8 fixed point: 0.5 becomes 128, and -1 becomes -256.
    fill.FocalPoint = static_cast<int16_t>(std::lround(focalPoint * 256));
    return index;
}

uint16_t TFlashShape::AddBitmapFill(const TFlashImage& image, int32_t left, int32_t top, uint8_t type) {
    // One range test suffices because the bitmap fill types are consecutive values between these
    // two.
    if (type < fillRepeatingBitmap || type > fillNonSmoothedClippedBitmap) {
        throw ValueError("fill type " + std::to_string(type) + " is not a bitmap fill");
    }
    auto fill = std::make_unique<TSWFImageFill>();
    fill->FillStyleType = type;
    // Takes the image's ID as it is now, so the image must have its final ID before this call.
    fill->BitmapID = static_cast<uint16_t>(image.GetCharacterID());
    fill->BitmapMatrix.HasScale = true;
    fill->BitmapMatrix.ScaleX = 20 << 16;  // a picture pixel is 20 twips
    fill->BitmapMatrix.ScaleY = 20 << 16;
    // Only the position follows the shape's units. The scale above stays at 20 twips per picture
    // pixel even with raw units.
    fill->BitmapMatrix.TranslateX = Twips(left);
    fill->BitmapMatrix.TranslateY = Twips(top);
    return AddFillStyle(std::move(fill));
}

uint16_t TFlashShape::AddLineStyle(uint16_t width, const TSWFRGBA& color) {
    auto line = std::make_unique<TSWFLineStyle>();
    const int64_t twips = int64_t{width} * UnitFactor();
    // The width field holds 16 bits. A width of 4000 at 20 twips each is 80000, which is refused
    // here instead of being cut to 14464.
    if (twips > 0xFFFF) throw ValueError("a line of " + std::to_string(twips) + " twips is wider than 65535");
    line->Width = static_cast<uint16_t>(twips);
    line->Color.Assign(color);
    // Whether the line colour has an alpha channel is decided by the alpha value alone.
    line->Color.SetHasAlpha(color.A != 255);
    if (color.A != 255) line->Color.SetAlpha(color.A);
    LineStyles.push_back(std::move(line));
    return static_cast<uint16_t>(LineStyles.size());
}

uint16_t TFlashShape::AddLineStyle(uint16_t width, const TSWFRGBA& color, const TLineOptions& options) {
    // Options are checked before the plain overload appends the line, so a refused option leaves
    // LineStyles unchanged.
    if (options.StartCap > capSquare || options.EndCap > capSquare || options.Join > joinMiter) {
        throw ValueError("caps are round (0), none (1) or square (2), and joins round (0), bevel (1) or miter (2)");
    }
    // NaN fails both comparisons and is refused with the values out of range.
    if (!(options.MiterLimit >= 0 && options.MiterLimit < 256)) {
        throw ValueError("a miter limit lies from 0 to 255, not " + std::to_string(options.MiterLimit));
    }
    const uint16_t index = AddLineStyle(width, color);
    TSWFLineStyle& line = *LineStyles.back();
    line.StartCapStyle = options.StartCap;
    line.EndCapStyle = options.EndCap;
    line.JoinStyle = options.Join;
    // Stored as 8.8 fixed point, so a limit of 3 becomes 768; LineReach divides by 256 to get it
    // back.
    line.MiterLimitFactor = static_cast<uint16_t>(std::lround(options.MiterLimit * 256));
    line.NoHScaleFlag = options.NoHScale;
    line.NoVScaleFlag = options.NoVScale;
    line.PixelHintingFlag = options.PixelHinting;
    line.NoClose = options.NoClose;
    return index;
}

// Takes an index as the Add methods return it, or 0 for no style. The State flag marks the field
// as given in the record, and this holds for the two setters below as well.
void TFlashShape::SetFillStyle0(uint16_t index) {
    TSWFStyleChangeRecord& change = edges_.CurrentStyleChange();
    change.Fill0Id = index, change.StateFillStyle0 = true;
}

void TFlashShape::SetFillStyle1(uint16_t index) {
    TSWFStyleChangeRecord& change = edges_.CurrentStyleChange();
    change.Fill1Id = index, change.StateFillStyle1 = true;
}

void TFlashShape::SetLineStyle(uint16_t index) {
    TSWFStyleChangeRecord& change = edges_.CurrentStyleChange();
    change.LineId = index, change.StateLineStyle = true;
}

// The corners run clockwise on a page whose y axis points down. The inside therefore lies to the
// right of the path, the side that fill style 1 paints.
void TFlashShape::Rectangle(int32_t left, int32_t top, int32_t width, int32_t height) {
    Polygon({{left, top}, {left + width, top}, {left + width, top + height}, {left, top + height}});
}

void TFlashShape::RoundedRectangle(int32_t left, int32_t top, int32_t width, int32_t height, int32_t radius) {
    // Two corners may not take more than the shorter side: a 100 by 40 box with radius 30 gets
    // radius 20.
    radius = std::clamp(radius, 0, std::min(width, height) / 2);
    if (radius == 0) return Rectangle(left, top, width, height);
    const int32_t right = left + width, bottom = top + height;
    TFlashEdges& e = edges_;
    // Goes clockwise like Rectangle, with one quadratic curve per corner whose control is the
    // corner itself. The last curve ends at the point set here, so the path closes without a
    // further line.
    e.MoveTo(left + radius, top);
    e.LineTo(right - radius, top);
    e.CurveTo(right, top, right, top + radius);
    e.LineTo(right, bottom - radius);
    e.CurveTo(right, bottom, right - radius, bottom);
    e.LineTo(left + radius, bottom);
    e.CurveTo(left, bottom, left, bottom - radius);
    e.LineTo(left, top + radius);
    e.CurveTo(left, top, left + radius, top);
}

void TFlashShape::Ellipse(int32_t centerX, int32_t centerY, int32_t radiusX, int32_t radiusY) {
    // Each eighth: the anchor on the ellipse, the control where the tangents
    // at both ends meet (1 / cos 22.5 degrees out at the middle angle).
    const double reach = 1.0 / std::cos(std::numbers::pi / 8);
    auto at = [](double centre, double radius, double factor) { return RoundToInt32(centre + radius * factor); };
    edges_.MoveTo(centerX + radiusX, centerY);
    // With radius 100 around the origin, the first curve runs from (100, 0) with its control at
    // (100, 41) to (71, 71). Every point is computed from the centre, so rounding errors do not
    // add up, and the eighth curve ends exactly where the first began.
    for (int k = 1; k <= 8; ++k) {
        const double middle = (k - 0.5) * std::numbers::pi / 4, end = k * std::numbers::pi / 4;
        edges_.CurveTo(at(centerX, radiusX, reach * std::cos(middle)), at(centerY, radiusY, reach * std::sin(middle)),
                       at(centerX, radiusX, std::cos(end)), at(centerY, radiusY, std::sin(end)));
    }
}

// An empty list draws nothing. The last point need not repeat the first, since ClosePath joins
// them.
void TFlashShape::Polygon(const std::vector<std::pair<int32_t, int32_t>>& points) {
    if (points.empty()) return;
    edges_.MoveTo(points[0].first, points[0].second);
    for (size_t i = 1; i < points.size(); ++i) edges_.LineTo(points[i].first, points[i].second);
    edges_.ClosePath();
}

namespace {

// How far a line reaches from its path: half its width, more where square
// caps reach out at corners or miter joins meet sharply.
double LineReach(const TSWFLineStyle& line) {
    double factor = 1;
    if (line.StartCapStyle == capSquare || line.EndCapStyle == capSquare) factor = std::numbers::sqrt2;
    if (line.JoinStyle == joinMiter) factor = std::max(factor, line.MiterLimitFactor / 256.0);
    return line.Width / 2.0 * factor;
}

}  // namespace

TRect TFlashShape::Bounds() const { return BoundsOf(true); }

TRect TFlashShape::BoundsOf(bool withLines) const {
    BoundsBuilder box;
    double x = 0, y = 0, margin = 0;
    // The list that line indexes refer to at this point of the walk. A record with new styles
    // replaces it, and later indexes count in the new list.
    const TSWFLineStyles* lines = &LineStyles;
    for (const auto& record : Records) {
        switch (record->ShapeRecordKind) {
            case shapeStyleChange: {
                const auto& change = static_cast<const TSWFStyleChangeRecord&>(*record);
                if (change.StateNewStyles) lines = &change.LineStyles();
                // A move gives a position from the shape's origin, unlike the edge deltas below,
                // so it is assigned and not added. It does not grow the box, as nothing is drawn
                // yet.
                if (change.StateMoveTo) x = change.DeltaX, y = change.DeltaY;
                if (change.StateLineStyle || change.StateNewStyles) {
                    const uint16_t id = change.LineId;
                    // Index 0 means no line, and an index past the end is treated the same way, so
                    // the lookup stays inside the list.
                    margin = withLines && id >= 1 && id <= lines->size() ? LineReach(*(*lines)[id - 1]) : 0;
                }
                break;
            }
            case shapeStraightEdge: {
                const auto& edge = static_cast<const TSWFStraightEdgeRecord&>(*record);
                // The start is added again for each edge because a move or a new line width may
                // have come since the last one.
                box.Add(x, y, margin);
                x += edge.DeltaX, y += edge.DeltaY;
                box.Add(x, y, margin);
                break;
            }
            case shapeCurvedEdge: {
                const auto& curve = static_cast<const TSWFCurvedEdgeRecord&>(*record);
                const double cx = x + curve.ControlDeltaX, cy = y + curve.ControlDeltaY;
                // The anchor's delta counts from the control point, not from the start of the
                // curve.
                const double ax = cx + curve.AnchorDeltaX, ay = cy + curve.AnchorDeltaY;
                box.Add(x, y, margin);
                box.Add(ax, ay, margin);
                // The control point itself is not added: it usually lies off the curve and would
                // make the box too large.
                AddCurveExtreme(box, x, y, cx, cy, ax, ay, margin);
                x = ax, y = ay;
                break;
            }
            default:
                break;
        }
    }
    return box.Box();
}

// Looks through the shape's own styles and also the lists that style change records bring in
// midway, since the one tag must be able to hold them all.
bool TFlashShape::UsesAlpha() const {
    auto styles = [](const TSWFFillStyles& fills, const TSWFLineStyles& lines) {
        return std::any_of(fills.begin(), fills.end(), [](const auto& f) { return FillHasAlpha(*f); }) ||
               std::any_of(lines.begin(), lines.end(), [](const auto& l) { return ColorHasAlpha(l->Color); });
    };
    if (styles(FillStyles, LineStyles)) return true;
    return std::any_of(Records.begin(), Records.end(), [&](const auto& record) {
        if (record->ShapeRecordKind != shapeStyleChange) return false;
        const auto& change = static_cast<const TSWFStyleChangeRecord&>(*record);
        return change.StateNewStyles && styles(change.FillStyles(), change.LineStyles());
    });
}

// True for focal gradients, a spread or interpolation mode other than 0, gradients with more stops
// than older tags take, and lines that need the second line style form. Searches the same lists as
// UsesAlpha.
bool TFlashShape::NeedsShape4() const {
    auto styles = [](const TSWFFillStyles& fills, const TSWFLineStyles& lines) {
        return std::any_of(fills.begin(), fills.end(),
                           [](const auto& f) {
                               const auto* g = dynamic_cast<const TSWFGradientFill*>(f.get());
                               return g && (g->FillStyleType == fillFocalRadialGradient || g->SpreadMode != 0 ||
                                            g->InterpolationMode != 0 ||
                                            g->GradientCount > TSWFGradientFill::kMaxEntriesBeforeShape4);
                           }) ||
               std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l->NeedsStyle2(); });
    };
    if (styles(FillStyles, LineStyles)) return true;
    return std::any_of(Records.begin(), Records.end(), [&](const auto& record) {
        if (record->ShapeRecordKind != shapeStyleChange) return false;
        const auto& change = static_cast<const TSWFStyleChangeRecord&>(*record);
        return change.StateNewStyles && styles(change.FillStyles(), change.LineStyles());
    });
}

uint16_t TFlashShape::ChosenTag() const {
    // The order matters. DefineShape4 carries alpha too, so it is tested first; the other way
    // round, a translucent focal gradient would end up in DefineShape3.
    if (NeedsShape4()) return tagDefineShape4;
    if (UsesAlpha()) return tagDefineShape3;
    // The style count in DefineShape is a single byte, and the extended count for longer lists
    // begins with DefineShape2.
    if (FillStyles.size() > 255 || LineStyles.size() > 255) return tagDefineShape2;
    return tagDefineShape;
}

std::unique_ptr<TSWFDefineShape> TFlashShape::MakeTag() const {
    std::unique_ptr<TSWFDefineShape> tag;
    switch (ChosenTag()) {
        case tagDefineShape4: {
            auto shape4 = std::make_unique<TSWFDefineShape4>();
            // The outline without line widths, while ShapeBounds below includes them.
            shape4->EdgeBounds.FromTRect(BoundsOf(false));
            auto strokes = [&](bool scaling) {
                // A line counts as scaling when neither no-scale flag is set. A shape that mixes
                // both kinds sets both tag flags.
                auto scaled = [scaling](const auto& l) { return (l->NoHScaleFlag || l->NoVScaleFlag) != scaling; };
                bool any = std::any_of(LineStyles.begin(), LineStyles.end(), scaled);
                for (const auto& record : Records) {
                    if (record->ShapeRecordKind != shapeStyleChange) continue;
                    const auto& lines = static_cast<const TSWFStyleChangeRecord&>(*record).LineStyles();
                    any = any || std::any_of(lines.begin(), lines.end(), scaled);
                }
                return any;
            };
            shape4->UsesScalingStrokes = strokes(true);
            shape4->UsesNonScalingStrokes = strokes(false);
            // What only DefineShape4 has is set before this move, because afterwards the tag is
            // reached through its base type.
            tag = std::move(shape4);
            break;
        }
        case tagDefineShape3:
            tag = std::make_unique<TSWFDefineShape3>();
            break;
        case tagDefineShape2:
            tag = std::make_unique<TSWFDefineShape2>();
            break;
        default:
            tag = std::make_unique<TSWFDefineShape>();
            break;
    }
    tag->ShapeId = static_cast<uint16_t>(GetCharacterID());
    tag->ShapeBounds.FromTRect(Bounds());
    // The tag gets copies of the styles and records, so the shape can still be edited and written
    // again.
    CopyStyleArrays(FillStyles, LineStyles, tag->FillStyles, tag->LineStyles);
    CopyShapeRecords(Records, tag->ShapeRecords);
    return tag;
}

// Builds the full tag to ask it, so the answer fits what WriteTag would write now, at the cost of
// copying every record.
uint8_t TFlashShape::RequiredVersion() const { return MakeTag()->RequiredVersion(); }

void TFlashShape::WriteTag(TBitsEngine& engine) { MakeTag()->WriteTag(engine); }

}  // namespace marblewick
