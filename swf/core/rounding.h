// Rounding of real numbers: to the nearest integer, ties to even, in double
// precision.
#pragma once

#include <cmath>
#include <cstdint>

namespace marblewick {

// nearbyint follows the current rounding mode, which is round-to-nearest-even
// unless a caller changed it; done by hand so nothing can change it.
template <typename Real>
Real RoundHalfEven(Real value) {
    const Real floor = std::floor(value);
    const Real diff = value - floor;
    if (diff < Real(0.5)) return floor;
    if (diff > Real(0.5)) return floor + 1;
    return std::fmod(floor, Real(2)) == 0 ? floor : floor + 1;
}

// RoundHalfEven into a 32-bit integer; values outside its range saturate and
// NaN gives 0, so no input can make the conversion undefined.
inline int32_t RoundToInt32(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = RoundHalfEven(value);
    if (rounded >= 2147483647.0) return INT32_MAX;
    if (rounded <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

}  // namespace marblewick
