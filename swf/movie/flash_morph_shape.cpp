/*
 * Joins two drawings of like structure into one morph shape tag. SetShapes pairs their fill and
 * line styles by index, refusing pairs that differ in something the tag holds only once, then
 * gives both edge lists a move at each style change and has the tag judge whether they match. The
 * tag is built aside and replaces tag_ as the last step, so a refused pair leaves the former morph
 * untouched. Writing adds only the character ID.
 */
#include <marblewick/swf/movie/flash_morph_shape.h>

#include <algorithm>
#include <string>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/movie/flash_shape.h>

namespace marblewick {
namespace {

// Makes one morph fill from the fills at the same index, which error texts count from 1. The class
// is found from the start fill alone; the end fill is then cast without a check, so the comparison
// of types has to come first.
TSWFMorphFillStyle PairFills(const TSWFFillStyle& start, const TSWFFillStyle& end, size_t index) {
    const std::string where = "fill style " + std::to_string(index + 1);
    if (start.FillStyleType != end.FillStyleType) {
        throw ValueError(where + " is of type " + std::to_string(start.FillStyleType) + " at the start and " +
                         std::to_string(end.FillStyleType) + " at the end");
    }
    TSWFMorphFillStyle fill;
    fill.FillStyleType = start.FillStyleType;
    if (const auto* solid = dynamic_cast<const TSWFColorFill*>(&start)) {
        fill.StartColor = solid->Color.ToRGBA();
        fill.EndColor = static_cast<const TSWFColorFill&>(end).Color.ToRGBA();
    } else if (const auto* gradient = dynamic_cast<const TSWFGradientFill*>(&start)) {
        const auto& other = static_cast<const TSWFGradientFill&>(end);
        // Entries are paired one to one, each holding a start and an end ratio and colour, so the
        // counts must agree.
        if (gradient->GradientCount != other.GradientCount) {
            throw ValueError(where + " has " + std::to_string(gradient->GradientCount) + " gradient entries at the start and " +
                             std::to_string(other.GradientCount) + " at the end");
        }
        fill.StartMatrix = gradient->GradientMatrix;
        fill.EndMatrix = other.GradientMatrix;
        // The spread and interpolation modes have one field each for both ends and are filled from
        // the start; the focal point has two and can move.
        fill.SpreadMode = gradient->SpreadMode;
        fill.InterpolationMode = gradient->InterpolationMode;
        fill.StartFocalPoint = gradient->FocalPoint;
        fill.EndFocalPoint = other.FocalPoint;
        // GradientColor counts from 1 and Ratio from 0, hence i beside i - 1. An entry without a
        // colour object gets colour 0.
        for (int i = 1; i <= gradient->GradientCount; ++i) {
            const TSWFRGBA* from = gradient->GradientColor(i);
            const TSWFRGBA* to = other.GradientColor(i);
            fill.Gradient.push_back({gradient->Ratio[i - 1], from ? from->ToRGBA() : 0, other.Ratio[i - 1],
                                     to ? to->ToRGBA() : 0});
        }
    } else if (const auto* image = dynamic_cast<const TSWFImageFill*>(&start)) {
        const auto& other = static_cast<const TSWFImageFill&>(end);
        // The morph fill has a single BitmapId, so only the matrix can differ between the ends.
        if (image->BitmapID != other.BitmapID) throw ValueError(where + " fills with another bitmap at the end");
        fill.BitmapId = image->BitmapID;
        fill.StartMatrix = image->BitmapMatrix;
        fill.EndMatrix = other.BitmapMatrix;
    }
    return fill;
}

// Makes one morph line from the lines at the same index. Caps, join and flags have one field each
// for both ends, so they must be equal; width and colour have a start and an end value.
TSWFMorphLineStyle PairLines(const TSWFLineStyle& start, const TSWFLineStyle& end, size_t index) {
    const std::string where = "line style " + std::to_string(index + 1);
    if (start.StartCapStyle != end.StartCapStyle || start.EndCapStyle != end.EndCapStyle ||
        start.JoinStyle != end.JoinStyle || start.NoHScaleFlag != end.NoHScaleFlag ||
        start.NoVScaleFlag != end.NoVScaleFlag || start.NoClose != end.NoClose ||
        start.PixelHintingFlag != end.PixelHintingFlag || start.HasFillFlag != end.HasFillFlag) {
        throw ValueError(where + " has other caps, join or flags at the end; only widths and colours morph");
    }
    // The flags were found equal above, so testing the start covers the end as well.
    if (start.HasFillFlag) throw ValueError(where + " fills its line; a morph shape's lines take colours");
    TSWFMorphLineStyle line;
    line.StartWidth = start.Width;
    line.EndWidth = end.Width;
    line.StartColor = start.Color.ToRGBA();
    line.EndColor = end.Color.ToRGBA();
    line.StartCapStyle = start.StartCapStyle;
    line.EndCapStyle = start.EndCapStyle;
    line.JoinStyle = start.JoinStyle;
    line.MiterLimitFactor = start.MiterLimitFactor;
    line.NoHScaleFlag = start.NoHScaleFlag;
    line.NoVScaleFlag = start.NoVScaleFlag;
    line.PixelHintingFlag = start.PixelHintingFlag;
    line.NoClose = start.NoClose;
    return line;
}

// A copy of records in which every style change moves: one that did not
// moves to where the pen stands, so that the two drawings pair move for
// move.
TSWFShapeRecords WithMoves(const TSWFShapeRecords& records) {
    TSWFShapeRecords copy;
    CopyShapeRecords(records, copy);
    // The pen position, starting at 0, 0. It is summed in 64 bits because many 32-bit steps could
    // overflow a 32-bit total.
    int64_t x = 0, y = 0;
    for (auto& record : copy) {
        switch (record->ShapeRecordKind) {
            case shapeStyleChange: {
                auto& change = static_cast<TSWFStyleChangeRecord&>(*record);
                // For example, after a move to 100, 50 and an edge of 20, 0, a style change
                // without a move gets one to 120, 50. That draws nothing different, but gives the
                // record a position to morph.
                if (!change.StateMoveTo) {
                    change.StateMoveTo = true;
                    change.DeltaX = static_cast<int32_t>(x);
                    change.DeltaY = static_cast<int32_t>(y);
                }
                // A move states an absolute position and so replaces the pen's, whereas edges add
                // to it.
                x = change.DeltaX, y = change.DeltaY;
                break;
            }
            case shapeStraightEdge: {
                const auto& edge = static_cast<const TSWFStraightEdgeRecord&>(*record);
                x += edge.DeltaX, y += edge.DeltaY;
                break;
            }
            case shapeCurvedEdge: {
                const auto& curve = static_cast<const TSWFCurvedEdgeRecord&>(*record);
                // The anchor is relative to the control point, so both steps count: control 10 and
                // anchor 5 move the pen by 15.
                x += int64_t{curve.ControlDeltaX} + curve.AnchorDeltaX;
                y += int64_t{curve.ControlDeltaY} + curve.AnchorDeltaY;
                break;
            }
            default:
                break;
        }
    }
    return copy;
}

// Throws if a style change brings its own style lists. Later style indexes would refer to those
// lists, while SetShapes pairs only the shapes' FillStyles and LineStyles.
void RefuseNewStyles(const TSWFShapeRecords& records, const char* which) {
    for (const auto& record : records) {
        if (record->ShapeRecordKind == shapeStyleChange &&
            static_cast<const TSWFStyleChangeRecord&>(*record).StateNewStyles) {
            throw ValueError(std::string("the ") + which + " shape brings in new styles part way; a morph shape has one set");
        }
    }
}

}  // namespace

// Starts with an empty tag, because the methods here use tag_ without testing it for null.
TFlashMorphShape::TFlashMorphShape() : tag_(std::make_unique<TSWFDefineMorphShape>()) {}
TFlashMorphShape::~TFlashMorphShape() = default;

void TFlashMorphShape::Assign(const TBasedSWFObject& source) {
    TFlashVisualObject::Assign(source);
    const auto& other = dynamic_cast<const TFlashMorphShape&>(source);
    // The new tag must be of the source's class before its contents are copied, or the second
    // version's additional fields would have no place to go.
    tag_ = other.tag_->TagID == tagDefineMorphShape2 ? std::make_unique<TSWFDefineMorphShape2>()
                                                     : std::make_unique<TSWFDefineMorphShape>();
    tag_->Assign(*other.tag_);
}

// The answer follows the tag class that SetShapes or Assign picked.
uint8_t TFlashMorphShape::RequiredVersion() const { return tag_->RequiredVersion(); }

void TFlashMorphShape::WriteTag(TBitsEngine& engine) {
    // The ID is set at writing because it may be given after the shapes, as
    // TFlashMovie::AddMorphShape does.
    tag_->CharacterID = static_cast<uint16_t>(GetCharacterID());
    tag_->WriteTag(engine);
}

// Reads both shapes and copies what it needs, so later changes to them do not reach the morph.
// Every check throws ValueError.
void TFlashMorphShape::SetShapes(const TFlashShape& start, const TFlashShape& end) {
    // Styles are paired by index, and the end edges use the start's style choices, so both lists
    // must have equal lengths.
    if (start.FillStyles.size() != end.FillStyles.size() || start.LineStyles.size() != end.LineStyles.size()) {
        throw ValueError("the start shape has " + std::to_string(start.FillStyles.size()) + " fill and " +
                         std::to_string(start.LineStyles.size()) + " line styles, the end shape " +
                         std::to_string(end.FillStyles.size()) + " and " + std::to_string(end.LineStyles.size()));
    }
    RefuseNewStyles(start.Records, "start");
    RefuseNewStyles(end.Records, "end");
    // Becomes true when a fill is a focal gradient or a line asks for the second style form;
    // either one calls for DefineMorphShape2.
    bool second = false;
    std::vector<TSWFMorphFillStyle> fills;
    for (size_t i = 0; i < start.FillStyles.size(); ++i) {
        fills.push_back(PairFills(*start.FillStyles[i], *end.FillStyles[i], i));
        second = second || fills.back().FillStyleType == fillFocalRadialGradient;
    }
    std::vector<TSWFMorphLineStyle> lines;
    for (size_t i = 0; i < start.LineStyles.size(); ++i) {
        lines.push_back(PairLines(*start.LineStyles[i], *end.LineStyles[i], i));
        second = second || lines.back().NeedsStyle2();
    }
    std::unique_ptr<TSWFDefineMorphShape> tag = second ? std::make_unique<TSWFDefineMorphShape2>()
                                                       : std::make_unique<TSWFDefineMorphShape>();
    tag->StartBounds.FromTRect(start.Bounds());
    tag->EndBounds.FromTRect(end.Bounds());
    if (second) {
        // Without the lines' widths: the bounds of the edges alone.
        TFlashShape bare;
        CopyShapeRecords(start.Records, bare.Records);
        tag->StartEdgeBounds.FromTRect(bare.Bounds());
        // Without clearing, the end bounds would also take in the start's edges.
        bare.Records.clear();
        CopyShapeRecords(end.Records, bare.Records);
        tag->EndEdgeBounds.FromTRect(bare.Bounds());
        // A line that keeps its width in either direction counts as fixed, and one that scales in
        // both counts as scaled. A mix sets both flags, and no lines at all sets neither.
        const bool anyFixed = std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l.NoHScaleFlag || l.NoVScaleFlag; });
        const bool anyScaled = std::any_of(lines.begin(), lines.end(), [](const auto& l) { return !l.NoHScaleFlag && !l.NoVScaleFlag; });
        tag->UsesNonScalingStrokes = anyFixed;
        tag->UsesScalingStrokes = anyScaled;
    }
    tag->MorphFillStyles = std::move(fills);
    tag->MorphLineStyles = std::move(lines);
    tag->StartEdges = WithMoves(start.Records);
    // The end edges keep their moves and edges; the styles are the start's.
    for (const auto& record : WithMoves(end.Records)) {
        if (record->ShapeRecordKind == shapeStyleChange) {
            const auto& change = static_cast<const TSWFStyleChangeRecord&>(*record);
            if (!change.StateMoveTo) continue;
            // A new record carries the move alone, which drops the end shape's own fill and line
            // choices.
            auto move = std::make_unique<TSWFStyleChangeRecord>();
            move->StateMoveTo = true;
            move->DeltaX = change.DeltaX;
            move->DeltaY = change.DeltaY;
            tag->EndEdges.push_back(std::move(move));
        } else if (record->ShapeRecordKind != shapeEnd) {
            // End records have been left out by the test above; straight edges are rebuilt from
            // their deltas and the rest are copied as curves.
            if (record->ShapeRecordKind == shapeStraightEdge) {
                const auto& edge = static_cast<const TSWFStraightEdgeRecord&>(*record);
                tag->EndEdges.push_back(std::make_unique<TSWFStraightEdgeRecord>(edge.DeltaX, edge.DeltaY));
            } else {
                auto curve = std::make_unique<TSWFCurvedEdgeRecord>();
                curve->Assign(*record);
                tag->EndEdges.push_back(std::move(curve));
            }
        }
    }
    // An empty text means the edges pair up. The test needs both edge lists filled and must stay
    // ahead of the assignment to tag_.
    if (const std::string problem = tag->EdgeProblem(); !problem.empty()) throw ValueError(problem);
    tag_ = std::move(tag);
}

}  // namespace marblewick
