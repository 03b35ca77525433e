/*
 * Turns a shape, or the start or end state of a morph shape, into one SVG document as text. Fill
 * and line styles of either kind of tag are first brought to common Paint and Stroke values, in
 * lists that the shape records index from 1. SvgWriter walks the records, files the edges under
 * the styles they belong to, and writes the gathered edges as paths when the style lists change
 * and once more at the end. Gradients and bitmaps become definitions that the paths refer to by
 * id. Coordinates stay whole twips until they are printed as pixels.
 */
#include <marblewick/swf/extract/svg_shape.h>

#include <charconv>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <marblewick/swf/tags/morph_shape_tags.h>
#include <marblewick/swf/tags/shape_records.h>
#include <marblewick/swf/tags/shape_tags.h>

namespace marblewick {
namespace {

// A gradient square's half side in twips: gradients are drawn from -16384
// to 16384 before their matrix.
constexpr double kGradientHalf = 16384.0 / 20;

// Laid out as SVG's matrix(a b c d e f): x becomes a*x + c*y + tx, and y becomes b*x + d*y + ty.
// The defaults are the identity.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1;  // ScaleX, RotateSkew0, RotateSkew1, ScaleY
    int32_t tx = 0, ty = 0;             // twips
};

// Scale and skew are 16.16 fixed point, so 0x18000 becomes 1.5. A part whose flag is off gets the
// identity's value, and its fields are not looked at.
Matrix FromSwf(const TSWFMatrix& m) {
    Matrix out;
    out.a = m.HasScale ? m.ScaleX / 65536.0 : 1;
    out.d = m.HasScale ? m.ScaleY / 65536.0 : 1;
    out.b = m.HasRotate ? m.RotateSkew0 / 65536.0 : 0;
    out.c = m.HasRotate ? m.RotateSkew1 / 65536.0 : 0;
    out.tx = m.TranslateX, out.ty = m.TranslateY;
    return out;
}

// What a fill paints, whichever tag it comes from.
struct Paint {
    // The kind decides which other fields count: color for Solid; matrix, stops, spread,
    // interpolation and focal for gradients; matrix, bitmap and smoothed for Bitmap. None paints
    // nothing, and Flush leaves its paths out.
    enum Kind { None, Solid, Linear, Radial, Bitmap } kind = None;
    TSWFRGBAValue color = 0;
    Matrix matrix;
    std::vector<std::pair<uint8_t, TSWFRGBAValue>> stops;
    uint8_t spread = 0, interpolation = 0;
    // Where the focus lies along the gradient's x axis, as a share of the radius: 0 is the centre,
    // 1 or -1 the rim.
    double focal = 0;
    uint16_t bitmap = 0;
    bool smoothed = true;
};

struct Stroke {
    uint16_t width = 0;  // twips
    Paint paint;
    uint8_t cap = capRound, join = joinRound;
    double miterLimit = 3;
    bool noClose = false;
};

struct StyleSet {
    std::vector<Paint> fills;
    std::vector<Stroke> lines;
};

// The class of the style picks the branch, and FillStyleType then tells apart the variants that
// share a class. A style of no class named here leaves the kind None.
Paint FromFill(const TSWFFillStyle& style) {
    Paint paint;
    if (const auto* solid = dynamic_cast<const TSWFColorFill*>(&style)) {
        paint.kind = Paint::Solid;
        paint.color = solid->Color.ToRGBA();
    } else if (const auto* gradient = dynamic_cast<const TSWFGradientFill*>(&style)) {
        paint.kind = style.FillStyleType == fillLinearGradient ? Paint::Linear : Paint::Radial;
        paint.matrix = FromSwf(gradient->GradientMatrix);
        paint.spread = gradient->SpreadMode, paint.interpolation = gradient->InterpolationMode;
        if (style.FillStyleType == fillFocalRadialGradient) paint.focal = gradient->FocalPoint / 256.0;
        // GradientColor counts from 1 while Ratio starts at 0, hence the i - 1 below. A
        // GradientCount above kMaxEntries is cut to it.
        for (int i = 1; i <= gradient->GradientCount && i <= TSWFGradientFill::kMaxEntries; ++i) {
            const TSWFRGBA* color = gradient->GradientColor(i);
            paint.stops.emplace_back(gradient->Ratio[static_cast<size_t>(i - 1)], color ? color->ToRGBA() : 0xFF000000u);
        }
    } else if (const auto* image = dynamic_cast<const TSWFImageFill*>(&style)) {
        paint.kind = Paint::Bitmap;
        paint.bitmap = image->BitmapID;
        paint.matrix = FromSwf(image->BitmapMatrix);
        // The smoothed bitmap types are numbered below the non-smoothed ones, so one comparison
        // covers repeating and clipped bitmaps alike.
        paint.smoothed = style.FillStyleType < fillNonSmoothedRepeatingBitmap;
    }
    return paint;
}

// A line takes its paint from a fill only when both the flag and the fill are there; otherwise its
// plain colour becomes a solid paint.
Stroke FromLine(const TSWFLineStyle& style) {
    Stroke stroke;
    stroke.width = style.Width;
    if (style.HasFillFlag && style.FillType) {
        stroke.paint = FromFill(*style.FillType);
    } else {
        stroke.paint.kind = Paint::Solid;
        stroke.paint.color = style.Color.ToRGBA();
    }
    stroke.cap = style.StartCapStyle, stroke.join = style.JoinStyle;
    stroke.miterLimit = style.MiterLimitFactor / 256.0;
    stroke.noClose = style.NoClose;
    return stroke;
}

// A null entry still gets an empty Paint or Stroke, which draws nothing. Skipping it would shift
// the later styles, and the ids in the records would point at the wrong ones.
StyleSet FromLists(const TSWFFillStyles& fills, const TSWFLineStyles& lines) {
    StyleSet set;
    for (const auto& fill : fills) set.fills.push_back(fill ? FromFill(*fill) : Paint{});
    for (const auto& line : lines) set.lines.push_back(line ? FromLine(*line) : Stroke{});
    return set;
}

Matrix Pick(const TSWFMatrix& start, const TSWFMatrix& end, bool atEnd) { return FromSwf(atEnd ? end : start); }

// Takes one end of the morph as it stands; nothing between start and end is blended. Spread,
// interpolation and bitmap are shared by both ends, while colours, ratios, matrices and focal
// points come in pairs.
Paint FromMorphFill(const TSWFMorphFillStyle& style, bool end) {
    Paint paint;
    switch (style.FillStyleType) {
        case fillSolid:
            paint.kind = Paint::Solid;
            paint.color = end ? style.EndColor : style.StartColor;
            break;
        case fillLinearGradient:
        case fillRadialGradient:
        case fillFocalRadialGradient:
            paint.kind = style.FillStyleType == fillLinearGradient ? Paint::Linear : Paint::Radial;
            paint.matrix = Pick(style.StartMatrix, style.EndMatrix, end);
            paint.spread = style.SpreadMode, paint.interpolation = style.InterpolationMode;
            if (style.FillStyleType == fillFocalRadialGradient) {
                paint.focal = (end ? style.EndFocalPoint : style.StartFocalPoint) / 256.0;
            }
            for (const TSWFMorphGradientEntry& entry : style.Gradient) {
                paint.stops.emplace_back(end ? entry.EndRatio : entry.StartRatio, end ? entry.EndColor : entry.StartColor);
            }
            break;
        default:
            // A type not named above is taken for a bitmap. If its id is not among the images,
            // PaintValue later answers "none".
            paint.kind = Paint::Bitmap;
            paint.bitmap = style.BitmapId;
            paint.matrix = Pick(style.StartMatrix, style.EndMatrix, end);
            paint.smoothed = style.FillStyleType < fillNonSmoothedRepeatingBitmap;
            break;
    }
    return paint;
}

// Twips as pixels: exact, as twentieths print in at most two decimals.
std::string Px(int64_t twips) {
    // The sign is kept apart from the digits: -5 twips divide to 0 pixels and would lose it, where
    // the result has to be -0.25.
    const bool negative = twips < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(twips) : static_cast<uint64_t>(twips);
    std::string out = (negative ? "-" : "") + std::to_string(magnitude / 20);
    // A twip is 5 hundredths of a pixel. 21 twips leave 1 over, which gives 05 and so 1.05; 30
    // leave 10, which gives 50, cut to 1.5. The only value below 10 is 5, hence the single padding
    // zero.
    if (const uint64_t hundredths = magnitude % 20 * 5; hundredths != 0) {
        out += hundredths < 10 ? ".0" + std::to_string(hundredths) : "." + std::to_string(hundredths);
        if (out.back() == '0') out.pop_back();
    }
    return out;
}

// std::to_chars gives the shortest text that reads back as the same double, with a decimal point
// whatever the locale. That takes at most 24 characters, so the buffer is large enough.
std::string Number(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Red is the lowest byte, then green and blue, so 0xFF0080FF is written #ff8000. The alpha in the
// top byte is left to the callers, which write it as an opacity.
std::string Hex(TSWFRGBAValue color) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "#";
    for (int shift : {0, 8, 16}) {
        const uint8_t byte = static_cast<uint8_t>(color >> shift);
        out += digits[byte >> 4], out += digits[byte & 15];
    }
    return out;
}

uint8_t Alpha(TSWFRGBAValue color) { return static_cast<uint8_t>(color >> 24); }

std::string Escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Whole twips, so that edges can be joined by exact equality; pixels summed in floating point
// could miss a match.
struct Point {
    int64_t x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Edge {
    Point from, to;
    std::optional<Point> control;
    // A quadratic curve keeps its control point when its ends are swapped, so this traces the same
    // line the other way.
    Edge Reversed() const { return {to, from, control}; }
};

std::string Segment(const Edge& edge) {
    if (edge.control) {
        return "Q" + Px(edge.control->x) + " " + Px(edge.control->y) + " " + Px(edge.to.x) + " " + Px(edge.to.y);
    }
    return "L" + Px(edge.to.x) + " " + Px(edge.to.y);
}

std::string MoveTo(Point p) { return "M" + Px(p.x) + " " + Px(p.y); }

// A fill's edges joined end to start into outlines, each closed. The edges
// leaving each point are taken in order, each passed over once: linear in
// the edges whatever their layout.
std::string FillPath(const std::vector<Edge>& edges) {
    struct PointHash {
        size_t operator()(const Point& p) const {
            // With x left unmultiplied, mirrored points such as (1, 2) and (2, 1) would mix to the
            // same value.
            return std::hash<uint64_t>()(static_cast<uint64_t>(p.x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(p.y));
        }
    };
    struct Leaving {
        std::vector<size_t> edges;
        size_t next = 0;  // those before it are used
    };
    std::unordered_map<Point, Leaving, PointHash> leaving;
    for (size_t i = 0; i < edges.size(); ++i) leaving[edges[i].from].edges.push_back(i);
    std::vector<bool> used(edges.size(), false);
    // Gives the next unused edge that leaves a point, or nothing. The loop below also starts
    // outlines at edges it picks itself, without moving next, so edges already used have to be
    // stepped over here.
    const auto take = [&](Point at) -> std::optional<size_t> {
        const auto found = leaving.find(at);
        if (found == leaving.end()) return std::nullopt;
        Leaving& from = found->second;
        while (from.next < from.edges.size() && used[from.edges[from.next]]) ++from.next;
        if (from.next == from.edges.size()) return std::nullopt;
        return from.edges[from.next++];
    };
    std::string d;
    // For the edges A to B, C to A and B to C, the first round takes edges 0, 2 and 1 and writes M
    // A, L B, L C, L A, Z. The later rounds find them used.
    for (size_t i = 0; i < edges.size(); ++i) {
        if (used[i]) continue;
        const Point start = edges[i].from;
        d += MoveTo(start);
        std::optional<size_t> at = i;
        while (at) {
            used[*at] = true;
            d += Segment(edges[*at]);
            if (edges[*at].to == start) break;
            // When no unused edge goes on from here, the outline ends and the Z below draws the
            // missing side as a straight line.
            at = take(edges[*at].to);
        }
        d += "Z";
    }
    return d;
}

// A line style's edges in drawing order, a move where one does not go on
// from the last; a run that comes back to its start closes unless the style
// asks it not to.
std::string StrokePath(const std::vector<Edge>& edges, bool noClose) {
    std::string d;
    std::optional<Point> start, last;
    for (const Edge& edge : edges) {
        if (!last || !(edge.from == *last)) {
            // The finished run is closed before the move is written, because Z applies to the
            // subpath it stands in.
            if (start && last && *start == *last && !noClose) d += "Z";
            d += MoveTo(edge.from);
            start = edge.from;
        }
        d += Segment(edge);
        last = edge.to;
    }
    if (start && last && *start == *last && !noClose && edges.size() > 1) d += "Z";
    return d;
}

// Call NewStyles first, then Records, then Finish: edges read before there are styles have no list
// to go to and are dropped. The bounds and images are held by reference and must outlive the
// writer.
class SvgWriter {
public:
    SvgWriter(const TSWFRect& bounds, const SvgImages& images, bool nonZero)
        : bounds_(bounds), images_(images), nonZero_(nonZero) {}

    // Flushes before the styles are replaced, since the gathered edges are filed by position in
    // the old lists. The current ids go back to 0, none, because they would otherwise name
    // unrelated entries of the new lists.
    void NewStyles(StyleSet set) {
        Flush();
        styles_ = std::move(set);
        fillEdges_.assign(styles_.fills.size(), {});
        lineEdges_.assign(styles_.lines.size(), {});
        fill0_ = fill1_ = line_ = 0;
    }

    void Records(const TSWFShapeRecords& records) {
        Point at;
        for (const auto& record : records) {
            if (const auto* style = dynamic_cast<const TSWFStyleChangeRecord*>(record.get())) {
                // This comes before the ids are read: those in the same record refer to the new
                // lists, and NewStyles would wipe them if they were set earlier.
                if (style->StateNewStyles) NewStyles(FromLists(style->FillStyles(), style->LineStyles()));
                // Despite the field names, a move is measured from the shape's origin, not from
                // the current point.
                if (style->StateMoveTo) at = {style->DeltaX, style->DeltaY};
                if (style->StateFillStyle0) fill0_ = style->Fill0Id;
                if (style->StateFillStyle1) fill1_ = style->Fill1Id;
                if (style->StateLineStyle) line_ = style->LineId;
                continue;
            }
            Edge edge{at, at, std::nullopt};
            if (const auto* curve = dynamic_cast<const TSWFCurvedEdgeRecord*>(record.get())) {
                edge.control = Point{at.x + curve->ControlDeltaX, at.y + curve->ControlDeltaY};
                // The anchor is relative to the control point: from (0, 0), a control delta of
                // (10, 0) and an anchor delta of (10, 20) end at (20, 20).
                edge.to = {edge.control->x + curve->AnchorDeltaX, edge.control->y + curve->AnchorDeltaY};
            } else if (const auto* line = dynamic_cast<const TSWFStraightEdgeRecord*>(record.get())) {
                edge.to = {at.x + line->DeltaX, at.y + line->DeltaY};
            } else {
                continue;  // the end record
            }
            at = edge.to;
            // Fill 1 lies on the edge's right as drawn, fill 0 on its left:
            // fill 0's outline runs the edge backwards.
            // An edge with one fill on both sides bounds nothing.
            if (fill0_ != fill1_) {
                // Ids count from 1, and 0 means none. An id past the end of the list is ignored,
                // here and for lines.
                if (fill1_ > 0 && fill1_ <= fillEdges_.size()) fillEdges_[fill1_ - 1].push_back(edge);
                if (fill0_ > 0 && fill0_ <= fillEdges_.size()) fillEdges_[fill0_ - 1].push_back(edge.Reversed());
            }
            if (line_ > 0 && line_ <= lineEdges_.size()) lineEdges_[line_ - 1].push_back(edge);
        }
    }

    std::string Finish() {
        Flush();
        // Widened before the subtraction so that far apart bounds do not overflow. Inverted bounds
        // are written as a size of 0 below, since SVG allows no negative width or height.
        const int64_t width = int64_t{bounds_.Xmax} - bounds_.Xmin, height = int64_t{bounds_.Ymax} - bounds_.Ymin;
        std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
                          Px(std::max<int64_t>(width, 0)) + "\" height=\"" + Px(std::max<int64_t>(height, 0)) +
                          "\" viewBox=\"" + Px(bounds_.Xmin) + " " + Px(bounds_.Ymin) + " " +
                          Px(std::max<int64_t>(width, 0)) + " " + Px(std::max<int64_t>(height, 0)) + "\">\n";
        if (!defs_.empty()) svg += "<defs>\n" + defs_ + "</defs>\n";
        return svg + body_ + "</svg>\n";
    }

private:
    // A paint as an SVG paint value ("none", a colour, or a url of a
    // definition made for it) and its opacity attribute.
    std::string PaintValue(const Paint& paint, const char* opacityName, std::string& opacity) {
        // The caller reuses one string for all paths, so without this the opacity of a solid paint
        // would carry over to the next gradient.
        opacity.clear();
        switch (paint.kind) {
            case Paint::None: return "none";
            case Paint::Solid:
                if (Alpha(paint.color) != 255) opacity = std::string(" ") + opacityName + "=\"" + Number(Alpha(paint.color) / 255.0) + "\"";
                return Hex(paint.color);
            case Paint::Linear:
            case Paint::Radial: {
                // One counter numbers gradients and bitmaps alike, so no id repeats within a
                // document.
                const std::string id = "gradient" + std::to_string(++definitions_);
                const Matrix& m = paint.matrix;
                // The gradient's square and the drawing are both in pixels, so scale and skew go
                // in unchanged and only the translation is converted from twips.
                const std::string transform = "matrix(" + Number(m.a) + " " + Number(m.b) + " " + Number(m.c) + " " +
                                              Number(m.d) + " " + Px(m.tx) + " " + Px(m.ty) + ")";
                static const char* const spreads[] = {"pad", "reflect", "repeat"};
                const std::string common = "id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" spreadMethod=\"" +
                                           spreads[paint.spread < 3 ? paint.spread : 0] + "\" gradientTransform=\"" +
                                           transform + "\"" +
                                           (paint.interpolation == 1 ? " color-interpolation=\"linearRGB\"" : "");
                if (paint.kind == Paint::Linear) {
                    defs_ += "<linearGradient " + common + " x1=\"" + Number(-kGradientHalf) + "\" y1=\"0\" x2=\"" +
                             Number(kGradientHalf) + "\" y2=\"0\">\n";
                } else {
                    defs_ += "<radialGradient " + common + " cx=\"0\" cy=\"0\" r=\"" + Number(kGradientHalf) + "\" fx=\"" +
                             Number(paint.focal * kGradientHalf) + "\" fy=\"0\">\n";
                }
                // Alpha goes on each stop, which is why a gradient leaves the opacity attribute
                // empty.
                for (const auto& [ratio, color] : paint.stops) {
                    defs_ += "<stop offset=\"" + Number(ratio / 255.0) + "\" stop-color=\"" + Hex(color) + "\"";
                    if (Alpha(color) != 255) defs_ += " stop-opacity=\"" + Number(Alpha(color) / 255.0) + "\"";
                    defs_ += "/>\n";
                }
                defs_ += paint.kind == Paint::Linear ? "</linearGradient>\n" : "</radialGradient>\n";
                return "url(#" + id + ")";
            }
            case Paint::Bitmap: {
                const auto found = images_.find(paint.bitmap);
                // A bitmap that was not supplied, or has no area to tile, paints nothing: the path
                // is left out instead of pointing at a definition that does not exist.
                if (found == images_.end() || found->second.Width == 0 || found->second.Height == 0) return "none";
                const SvgImage& image = found->second;
                const std::string id = "bitmap" + std::to_string(++definitions_);
                // The matrix takes the bitmap's pixels to twips: divided by
                // 20, to the drawing's pixels.
                const Matrix& m = paint.matrix;
                // A bitmap shown at its own size has a scale of 20 in the matrix, which comes out
                // as 1.
                const std::string transform = "matrix(" + Number(m.a / 20) + " " + Number(m.b / 20) + " " +
                                              Number(m.c / 20) + " " + Number(m.d / 20) + " " + Px(m.tx) + " " + Px(m.ty) + ")";
                const std::string w = std::to_string(image.Width), h = std::to_string(image.Height);
                defs_ += "<pattern id=\"" + id + "\" patternUnits=\"userSpaceOnUse\" width=\"" + w + "\" height=\"" + h +
                         "\" patternTransform=\"" + transform + "\">\n<image href=\"" + Escape(image.File) +
                         "\" xlink:href=\"" + Escape(image.File) + "\" width=\"" + w + "\" height=\"" + h +
                         "\" preserveAspectRatio=\"none\"" +
                         (paint.smoothed ? "" : " style=\"image-rendering:pixelated\"") + "/>\n</pattern>\n";
                return "url(#" + id + ")";
            }
        }
        return "none";
    }

    // Writes one layer: its fills in list order, then its lines, so strokes lie above the fills of
    // their own layer and below whatever later layers draw. The edge lists are emptied but keep
    // their sizes, so the current ids stay valid and a second call writes nothing.
    void Flush() {
        std::string opacity;
        for (size_t i = 0; i < fillEdges_.size(); ++i) {
            // Styles without edges are passed over before PaintValue, which would otherwise add
            // definitions that no path uses.
            if (fillEdges_[i].empty()) continue;
            const std::string fill = PaintValue(styles_.fills[i], "fill-opacity", opacity);
            if (fill == "none") continue;
            body_ += "<path fill=\"" + fill + "\"" + opacity + " fill-rule=\"" + (nonZero_ ? "nonzero" : "evenodd") +
                     "\" d=\"" + FillPath(fillEdges_[i]) + "\"/>\n";
        }
        for (size_t i = 0; i < lineEdges_.size(); ++i) {
            if (lineEdges_[i].empty()) continue;
            const Stroke& line = styles_.lines[i];
            const std::string stroke = PaintValue(line.paint, "stroke-opacity", opacity);
            if (stroke == "none") continue;
            // Indexed by the cap and join codes; a code past the end of its table falls back to
            // round.
            static const char* const caps[] = {"round", "butt", "square"};
            static const char* const joins[] = {"round", "bevel", "miter"};
            // Lines thinner than a pixel are drawn a pixel wide, as players do.
            body_ += "<path fill=\"none\" stroke=\"" + stroke + "\"" + opacity + " stroke-width=\"" +
                     Px(std::max<int64_t>(line.width, 20)) + "\" stroke-linecap=\"" + caps[line.cap < 3 ? line.cap : 0] +
                     "\" stroke-linejoin=\"" + joins[line.join < 3 ? line.join : 0] + "\"";
            if (line.join == joinMiter) body_ += " stroke-miterlimit=\"" + Number(std::max(1.0, line.miterLimit)) + "\"";
            body_ += " d=\"" + StrokePath(lineEdges_[i], line.noClose) + "\"/>\n";
        }
        fillEdges_.assign(fillEdges_.size(), {});
        lineEdges_.assign(lineEdges_.size(), {});
    }

    const TSWFRect& bounds_;
    const SvgImages& images_;
    bool nonZero_;
    StyleSet styles_;
    // Kept the same length as styles_.fills and styles_.lines: entry i holds the edges drawn with
    // style id i + 1.
    std::vector<std::vector<Edge>> fillEdges_, lineEdges_;
    uint32_t fill0_ = 0, fill1_ = 0, line_ = 0;
    std::string defs_, body_;
    int definitions_ = 0;
};

// The end shape's records: the start edges' style changes, with the moves
// and edges of the end edges, which pair with them one for one.
TSWFShapeRecords EndRecords(const TSWFDefineMorphShape& morph) {
    TSWFShapeRecords out;
    const TSWFShapeRecords& end = morph.EndEdges;
    // Walks the end records separately from the start records, as the two lists may hold style
    // changes at different places.
    size_t j = 0;
    const auto nextEndIsStyle = [&] { return j < end.size() && end[j]->ShapeRecordKind == shapeStyleChange; };
    for (const auto& record : morph.StartEdges) {
        if (const auto* start = dynamic_cast<const TSWFStyleChangeRecord*>(record.get())) {
            auto style = std::make_unique<TSWFStyleChangeRecord>();
            style->StateFillStyle0 = start->StateFillStyle0, style->Fill0Id = start->Fill0Id;
            style->StateFillStyle1 = start->StateFillStyle1, style->Fill1Id = start->Fill1Id;
            style->StateLineStyle = start->StateLineStyle, style->LineId = start->LineId;
            style->StateMoveTo = start->StateMoveTo, style->DeltaX = start->DeltaX, style->DeltaY = start->DeltaY;
            // Both lists have a style change here. The end's record is used up for its move, whose
            // position replaces the one copied from the start.
            if (nextEndIsStyle()) {
                const auto& move = dynamic_cast<const TSWFStyleChangeRecord&>(*end[j++]);
                if (move.StateMoveTo) style->StateMoveTo = true, style->DeltaX = move.DeltaX, style->DeltaY = move.DeltaY;
            }
            out.push_back(std::move(style));
            continue;
        }
        if (record->ShapeRecordKind == shapeEnd) break;
        // The end list can hold moves where the start list has none. They are passed on before the
        // edge they precede, without style ids, so the current styles stay as they are.
        while (nextEndIsStyle()) {
            const auto& move = dynamic_cast<const TSWFStyleChangeRecord&>(*end[j++]);
            auto style = std::make_unique<TSWFStyleChangeRecord>();
            style->StateMoveTo = move.StateMoveTo, style->DeltaX = move.DeltaX, style->DeltaY = move.DeltaY;
            out.push_back(std::move(style));
        }
        if (j >= end.size() || end[j]->ShapeRecordKind == shapeEnd) break;  // fewer end edges: no more to draw
        // The end record's own kind decides, so a straight start edge may pair with a curved end
        // edge.
        if (const auto* curve = dynamic_cast<const TSWFCurvedEdgeRecord*>(end[j].get())) {
            auto copy = std::make_unique<TSWFCurvedEdgeRecord>();
            copy->Assign(*curve);
            out.push_back(std::move(copy));
        } else if (const auto* line = dynamic_cast<const TSWFStraightEdgeRecord*>(end[j].get())) {
            out.push_back(std::make_unique<TSWFStraightEdgeRecord>(line->DeltaX, line->DeltaY));
        }
        ++j;
    }
    return out;
}

}  // namespace

std::string ShapeSvg(const TSWFDefineShape& shape, const SvgImages& images) {
    // Only a DefineShape4 tag can ask for the nonzero rule; other shapes are filled even-odd.
    const auto* shape4 = dynamic_cast<const TSWFDefineShape4*>(&shape);
    SvgWriter writer(shape.ShapeBounds, images, shape4 && shape4->UsesFillWindingRule);
    writer.NewStyles(FromLists(shape.FillStyles, shape.LineStyles));
    writer.Records(shape.ShapeRecords);
    return writer.Finish();
}

// Bounds, styles and records must all come from the same end. The style ids are those of the start
// edges in both cases, which is why EndRecords copies them.
std::string MorphShapeSvg(const TSWFDefineMorphShape& morph, bool end, const SvgImages& images) {
    SvgWriter writer(end ? morph.EndBounds : morph.StartBounds, images, false);
    StyleSet set;
    for (const TSWFMorphFillStyle& fill : morph.MorphFillStyles) set.fills.push_back(FromMorphFill(fill, end));
    for (const TSWFMorphLineStyle& line : morph.MorphLineStyles) {
        Stroke stroke;
        stroke.width = end ? line.EndWidth : line.StartWidth;
        if (line.FillType) {
            stroke.paint = FromMorphFill(*line.FillType, end);
        } else {
            stroke.paint.kind = Paint::Solid;
            stroke.paint.color = end ? line.EndColor : line.StartColor;
        }
        stroke.cap = line.StartCapStyle, stroke.join = line.JoinStyle;
        stroke.miterLimit = line.MiterLimitFactor / 256.0;
        stroke.noClose = line.NoClose;
        set.lines.push_back(std::move(stroke));
    }
    writer.NewStyles(std::move(set));
    if (end) {
        writer.Records(EndRecords(morph));
    } else {
        writer.Records(morph.StartEdges);
    }
    return writer.Finish();
}

}  // namespace marblewick
