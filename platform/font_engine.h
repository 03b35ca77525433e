// The system's font services, over FreeType and fontconfig: faces found by
// family name (with fontconfig's best substitute when a face is missing),
// privately registered font files, and for a selected face the text metrics,
// native glyph outlines, character widths and string extents, all at an em
// height of 1024 units.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace marblewick {

// A logical font: what the glyph import asks the font engine for.
struct TLogFont {
    int32_t Height = 0;  // negative: the em height in units
    int32_t Width = 0;
    int32_t Escapement = 0;
    int32_t Orientation = 0;
    int32_t Weight = 0;  // 400 regular, 700 bold
    uint8_t Italic = 0;
    uint8_t Underline = 0;
    uint8_t StrikeOut = 0;
    uint8_t CharSet = 0;
    uint8_t OutPrecision = 0;
    uint8_t ClipPrecision = 0;
    uint8_t Quality = 0;
    uint8_t PitchAndFamily = 0;
    std::array<char, 32> FaceName{};  // zero-terminated

    std::string Face() const;
    void SetFace(const std::string& name);
};

// A 16.16 fixed value: a 16-bit fraction, then a 16-bit signed integer part.
struct TFixed {
    uint16_t Fract = 0;
    int16_t Value = 0;
    double ToDouble() const { return Value + Fract / 65536.0; }
    static TFixed FromDouble(double value);
};

// std::llround (halves away from zero) without its library call for the
// values outlines have: the fraction left by truncation is exact.
inline int64_t RoundHalfAway(double value) {
    if (!(std::fabs(value) < 4.0e18)) return std::llround(value);
    auto whole = static_cast<int64_t>(value);
    const double fraction = value - static_cast<double>(whole);
    if (fraction >= 0.5) ++whole;
    if (fraction <= -0.5) --whole;
    return whole;
}

inline TFixed TFixed::FromDouble(double value) {
    const auto raw = RoundHalfAway(value * 65536.0);
    const auto bits = static_cast<uint32_t>(raw);
    return TFixed{static_cast<uint16_t>(bits & 0xFFFF), static_cast<int16_t>(bits >> 16)};
}

// The transform applied to outlines: x' = eM11 x + eM21 y, y' = eM12 x + eM22 y.
struct TMat2 {
    TFixed eM11, eM12, eM21, eM22;
};

// Record types of the native outline format.
enum NativeRecordType : uint16_t { nativeLine = 1, nativeQSpline = 2 };

// The native outline format: per contour a 16-byte header (byte size of the
// contour including the header: 32 bits; type: 32 bits; start x, y: 16.16),
// then records of a type (16 bits), a point count (16 bits) and the points
// (x, y: 16.16). Little-endian; y grows upwards.
constexpr size_t kContourHeaderSize = 16;

// What the native outline format holds, as calls: per contour its start,
// then its lines and quadratic splines (the controls, with implied on-curve
// points between them, then the end point), then its end.
class NativeOutlineSink {
public:
    virtual ~NativeOutlineSink() = default;
    virtual void StartContour(TFixed x, TFixed y) = 0;
    virtual void Line(TFixed x, TFixed y) = 0;
    // points: the controls, then the end; two at least.
    virtual void Spline(std::span<const std::pair<TFixed, TFixed>> points) = 0;
    virtual void EndContour() = 0;
};

struct TextMetrics {
    int32_t Ascent = 0;
    int32_t Descent = 0;
    int32_t InternalLeading = 0;
    int32_t Height = 0;
};

struct TextExtent {
    int32_t Width = 0;
    int32_t Height = 0;
};

struct QuadPiece {
    double ControlX, ControlY, EndX, EndY;
    double StartT, EndT;  // the part of the cubic the piece stands for
};

// Quadratic pieces that each stay within tolerance of the cubic they replace.
std::vector<QuadPiece> CubicToQuadratics(const double p0[2], const double p1[2], const double p2[2],
                                         const double p3[2], double tolerance);

// A glyph's outline as the face stores it, in font units, y up: its points
// with their kinds, and the index of each contour's last point.
struct FaceOutline {
    enum Kind : uint8_t { onCurve, conic, cubic };
    struct Point {
        int64_t X = 0, Y = 0;
        uint8_t Kind = onCurve;
    };
    std::vector<Point> Points;
    std::vector<size_t> ContourEnds;
};

// Process-wide font services.
class FontEngine {
public:
    static FontEngine& Instance();

    // The family name as installed when a face of that name exists.
    std::optional<std::string> FindFamily(const std::string& name);
    // Makes the faces of a font file available to this process until removed.
    bool RegisterPrivateFont(const std::string& path);
    void RemovePrivateFont(const std::string& path);

private:
    FontEngine();
    struct State;
    std::shared_ptr<State> state_;
    friend class SelectedFont;
};

// A face chosen for a logical font, ready for queries: what a drawing context
// with the font selected gives. The characters, when given, steer the choice
// of a substitute when the named face is missing.
class SelectedFont {
public:
    explicit SelectedFont(const TLogFont& font, std::u16string_view neededChars = {});
    ~SelectedFont();
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

    TextMetrics Metrics() const;
    // The native outline of the glyph of a UTF-16 code unit under transform;
    // empty when the glyph has no outline.
    std::vector<uint8_t> NativeOutline(char16_t unit, const TMat2& transform) const;
    // The same as calls on a sink, with the same values the data would carry.
    void NativeOutline(char16_t unit, const TMat2& transform, NativeOutlineSink& sink) const;
    // The outline of the glyph of a code unit as stored, into outline (its
    // storage reused); false, with outline empty, when the glyph has none.
    bool LoadOutline(char16_t unit, FaceOutline& outline) const;
    // Font units to 1024 units.
    double Scale() const;
    // The same face opened again with a font library of its own, for
    // queries on another thread while this one is in use. It may read the
    // file from this face's memory: it must not outlive this face.
    std::unique_ptr<SelectedFont> OpenCopy() const;
    // A + B + C: the advance of the glyph of a code unit.
    std::optional<int32_t> AdvanceWidth(char16_t unit) const;
    TextExtent Extent(std::u16string_view text) const;

    const std::string& FilePath() const { return path_; }
    int FaceIndex() const { return index_; }
    std::string FamilyName() const;
    bool HasGlyph(char16_t unit) const;

    // For OpenCopy alone.
    class CopyKey {
        friend class SelectedFont;
        CopyKey() = default;
    };
    explicit SelectedFont(CopyKey);

private:
    // Sets path_ and index_ from fontconfig's match (under the engine's lock).
    void Choose(const TLogFont& font, const std::string& family, bool installed, const std::u16string& chars);

    struct Face;
    std::unique_ptr<Face> face_;
    std::string path_;
    int index_ = 0;
};

}  // namespace marblewick
