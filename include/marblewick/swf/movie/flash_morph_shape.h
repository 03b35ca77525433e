// TFlashMorphShape: a shape that morphs from one drawing to another. Both
// are drawn as TFlashShapes with the same records (the same styles, moves
// and edges, each edge of the same kind), differing only in where the
// points lie and in the styles' colours, widths and matrices. A placement's
// ratio picks the shape between: 0 the start, 65535 the end. It writes a
// DefineMorphShape, or DefineMorphShape2 for line caps, joins and scaling
// flags and focal gradients.
#pragma once

#include <cstdint>
#include <memory>

#include <marblewick/swf/movie/flash_object.h>
#include <marblewick/swf/tags/morph_shape_tags.h>

namespace marblewick {

class TFlashShape;

class TFlashMorphShape : public TFlashVisualObject {
public:
    TFlashMorphShape();
    ~TFlashMorphShape() override;
    void Assign(const TBasedSWFObject& source) override;
    // 3, or 8 for DefineMorphShape2.
    uint8_t RequiredVersion() const override;
    void WriteTag(TBitsEngine& engine) override;

    // Pairs the two drawings, which are only read. Throws ValueError,
    // changing nothing, naming what keeps them from morphing: style lists of
    // other lengths or kinds, gradients of other entry counts, other
    // bitmaps, other caps or joins, edges that differ in count or kind, or
    // new styles part way through.
    void SetShapes(const TFlashShape& start, const TFlashShape& end);

    // The tag the pair makes (its ID follows the character ID when written).
    const TSWFDefineMorphShape& Tag() const { return *tag_; }

private:
    std::unique_ptr<TSWFDefineMorphShape> tag_;
};

}  // namespace marblewick
