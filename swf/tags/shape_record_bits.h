// The bits of the edge and move parts of shape records, written through any
// bit sink (see bit_packer.h): the one encoder behind the record classes'
// WriteToStream and the glyph writer's fast path.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include <marblewick/swf/tags/shape_records.h>

namespace marblewick {
namespace shape_bits {

inline uint32_t Magnitude(int32_t value) {
    return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// The signed width of the larger magnitude, as the writers count it (0 for 0).
inline int SignedWidth(uint32_t magnitude) { return magnitude == 0 ? 0 : std::bit_width(magnitude) + 1; }

// EdgeWidth, without its general path for the usual deltas.
inline int EdgeBits(int32_t a, int32_t b) {
    const int usual = SignedWidth(std::max(Magnitude(a), Magnitude(b)));
    return usual <= 17 ? usual : EdgeWidth({a, b});
}

inline int EdgeBits(int32_t a, int32_t b, int32_t c, int32_t d) {
    const int usual = SignedWidth(std::max(std::max(Magnitude(a), Magnitude(b)), std::max(Magnitude(c), Magnitude(d))));
    return usual <= 17 ? usual : EdgeWidth({a, b, c, d});
}

// MoveWidth, without its general path for the usual moves.
inline int MoveBits(int32_t x, int32_t y) {
    const int usual = SignedWidth(std::max(Magnitude(x), Magnitude(y)));
    return usual <= 31 ? usual : MoveWidth(x, y);
}

// The encoders are inlined into their callers: the glyph writer calls them
// for every edge of every glyph, with the packer's state kept in registers.

// A straight edge: nothing for one of no length.
template <typename Bits>
[[gnu::always_inline]] inline void StraightEdge(Bits& bits, int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return;
    const int n = EdgeBits(dx, dy);
    bits.Put(0b11, 2);
    bits.Put(n - 2, 4);
    if (dx != 0 && dy != 0) {
        bits.Put(1, 1);
        bits.Put(dx, n);
        bits.Put(dy, n);
    } else {
        bits.Put(0, 1);
        bits.Put(dx == 0, 1);
        bits.Put(dx == 0 ? dy : dx, n);
    }
}

// A curved edge: nothing for one of no length.
template <typename Bits>
[[gnu::always_inline]] inline void CurvedEdge(Bits& bits, int32_t controlX, int32_t controlY, int32_t anchorX, int32_t anchorY) {
    if (controlX == 0 && controlY == 0 && anchorX == 0 && anchorY == 0) return;
    const int n = EdgeBits(controlX, controlY, anchorX, anchorY);
    bits.Put(0b10, 2);
    bits.Put(n - 2, 4);
    bits.Put(controlX, n);
    bits.Put(controlY, n);
    bits.Put(anchorX, n);
    bits.Put(anchorY, n);
}

// The move of a style change: its width (moveBits, see MoveWidth) and the
// two coordinates.
template <typename Bits>
[[gnu::always_inline]] inline void Move(Bits& bits, int moveBits, int32_t x, int32_t y) {
    bits.Put(moveBits, 5);
    bits.Put(x, moveBits);
    bits.Put(y, moveBits);
}

}  // namespace shape_bits
}  // namespace marblewick
