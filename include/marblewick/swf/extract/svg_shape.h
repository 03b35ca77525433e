// A shape as an SVG drawing in pixels, its viewBox the shape's bounds: each
// fill style's region as one path (the edges that have it on their left or
// right joined into closed outlines), solid colours, linear and radial
// gradients with their matrices, spread and focal point, bitmap fills as
// patterns of the extracted image files, and each line style's edges as one
// stroked path with its width, caps and join. Fills are drawn in style
// order, then lines, one set of styles after another as new styles come.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace marblewick {

class TSWFDefineShape;
class TSWFDefineMorphShape;

// An image a bitmap fill can show: its file, beside the drawing, and size.
struct SvgImage {
    std::string File;
    uint32_t Width = 0;
    uint32_t Height = 0;
};
using SvgImages = std::map<uint16_t, SvgImage>;  // by character ID

// The drawing of a shape. Fills follow the even-odd rule, or the non-zero
// rule where a DefineShape4 asks for it. A bitmap fill of an image not
// among images draws nothing, as players show a missing bitmap.
std::string ShapeSvg(const TSWFDefineShape& shape, const SvgImages& images = {});

// A morph shape at its start (ratio 0) or its end (ratio 65535): the start
// edges' styles with the end edges' positions for the end.
std::string MorphShapeSvg(const TSWFDefineMorphShape& morph, bool end, const SvgImages& images = {});

}  // namespace marblewick
