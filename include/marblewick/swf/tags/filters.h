// Filters and blend modes of a display object (version 8): the FILTERLIST
// of PlaceObject3 and of a button record, and the blend mode codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <marblewick/swf/core/bits_engine.h>
#include <marblewick/swf/core/field_visitor.h>

namespace marblewick {

enum TSWFFilterID : uint8_t {
    filterDropShadow = 0,
    filterBlur = 1,
    filterGlow = 2,
    filterBevel = 3,
    filterGradientGlow = 4,
    filterConvolution = 5,
    filterColorMatrix = 6,
    filterGradientBevel = 7,
};

enum TSWFBlendMode : uint8_t {
    blendNormal = 1,  // 0 means normal too
    blendLayer = 2,
    blendMultiply = 3,
    blendScreen = 4,
    blendLighten = 5,
    blendDarken = 6,
    blendDifference = 7,
    blendAdd = 8,
    blendSubtract = 9,
    blendInvert = 10,
    blendAlpha = 11,
    blendErase = 12,
    blendOverlay = 13,
    blendHardlight = 14,
};
constexpr uint8_t kLastBlendMode = blendHardlight;

// One filter. Which fields it uses follows from FilterID, as in the
// format; the others stay at their defaults and are not stored.
//   DropShadow: Colors[0], BlurX, BlurY, Angle, Distance, Strength, flags, Passes (5 bits)
//   Blur:       BlurX, BlurY, Passes (5 bits)
//   Glow:       Colors[0], BlurX, BlurY, Strength, flags, Passes (5 bits)
//   Bevel:      Colors = {highlight, shadow}, then as DropShadow with OnTop, Passes (4 bits)
//   GradientGlow, GradientBevel: Colors and Ratios (1 to 255 of each), then as Bevel
//   Convolution: MatrixX, MatrixY, Divisor, Bias, Matrix (X × Y), DefaultColor, Clamp, PreserveAlpha
//   ColorMatrix: Matrix (20 values, row by row)
struct TSWFFilter {
    uint8_t FilterID = filterDropShadow;
    std::vector<TSWFRGBAValue> Colors;
    std::vector<uint8_t> Ratios;
    // Fixed-point values as stored: 16.16 for the blurs, angle (radians)
    // and distance, 8.8 for the strength.
    int32_t BlurX = 0;
    int32_t BlurY = 0;
    int32_t Angle = 0;
    int32_t Distance = 0;
    int16_t Strength = 0;
    bool InnerShadow = false;  // InnerGlow for a glow
    bool Knockout = false;
    bool CompositeSource = false;
    bool OnTop = false;
    uint8_t Passes = 1;
    uint8_t MatrixX = 0;
    uint8_t MatrixY = 0;
    float Divisor = 1;
    float Bias = 0;
    std::vector<float> Matrix;
    TSWFRGBAValue DefaultColor = 0;
    bool Clamp = false;
    bool PreserveAlpha = false;

    // Reads one filter; an unknown FilterID is refused (FormatError), as
    // nothing after it could be read.
    void Read(TBitsEngine& engine);
    // Refuses (ValueError) a filter whose lists do not fit its kind or
    // whose values overflow their fields.
    void Write(TBitsEngine& engine) const;
    void Fields(FieldVisitor& v);
    // What is wrong with the filter for the writer, or empty.
    std::string Problem() const;
};

// The FILTERLIST: a count byte and the filters.
std::vector<TSWFFilter> ReadFilterList(TBitsEngine& engine);
void WriteFilterList(TBitsEngine& engine, const std::vector<TSWFFilter>& filters, const std::string& owner);
void FilterListFields(FieldVisitor& v, std::vector<TSWFFilter>& filters);
// A blend mode code the format does not define (past kLastBlendMode) is
// refused, naming the owner (ValueError).
void CheckBlendMode(uint8_t mode, const std::string& owner);

}  // namespace marblewick
