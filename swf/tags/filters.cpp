/*
 * Reads, checks, writes and exposes the surface filters of SWF and the lists that hold them. One
 * type serves all eight kinds: FilterID picks the members that count, and Read, Write, Problem and
 * Fields each branch on it. Write asks Problem before its first byte, while Read takes the values
 * as they come and throws for an unknown id. The list functions put a count byte in front of the
 * filters and hand each one to its own method. A new kind or a changed layout needs matching edits
 * in all of these branches.
 */
#include <marblewick/swf/tags/filters.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include <marblewick/platform/errors.h>

namespace marblewick {
namespace {

// Indexed by FilterID, so the order must follow the filter ids. Problem checks that the id is
// below 8 before it indexes.
const char* const kFilterNames[] = {"DropShadow", "Blur",        "Glow",        "Bevel",
                                    "GradientGlow", "Convolution", "ColorMatrix", "GradientBevel"};

// These two kinds store a count byte and a list of colours with ratios, where the others have a
// fixed number of colours or none.
bool IsGradient(uint8_t id) { return id == filterGradientGlow || id == filterGradientBevel; }
// The filters with the 4-bit pass count and the OnTop flag.
bool HasOnTop(uint8_t id) { return id == filterBevel || IsGradient(id); }
// The gradient kinds fall into the default and give 0 although they do hold colours, so test
// IsGradient before relying on this count.
size_t ColorCount(uint8_t id) {
    switch (id) {
        case filterDropShadow:
        case filterGlow:
            return 1;
        case filterBevel:
            return 2;
        default:
            return 0;
    }
}

// The 32 bits are reinterpreted, not converted as an integer: 0x3F800000 reads as 1.0.
float ReadFloat(TBitsEngine& engine) { return std::bit_cast<float>(engine.ReadDWord()); }
void WriteFloat(TBitsEngine& engine, float value) { engine.WriteDWord(std::bit_cast<uint32_t>(value)); }

// A fixed-point field shown as the number it stands for: exact both ways
// for every stored value.
template <typename T>
void FixedField(FieldVisitor& v, const char* name, T& raw, int fractionBits) {
    // With 16 fraction bits the scale is 65536 and a raw 98304 shows as 1.5. With the 8 bits of
    // Strength, a raw 384 shows as 1.5.
    const double scale = std::ldexp(1.0, fractionBits);
    double value = raw / scale;
    v.Real(name, value);
    if (!v.Building()) return;
    const double stored = std::round(value * scale);
    // The negated test also catches NaN, for which both comparisons are false. Two plain
    // out-of-range tests would let it through to the cast below, which is undefined for such a
    // value.
    if (!(stored >= std::numeric_limits<T>::min() && stored <= std::numeric_limits<T>::max())) {
        throw FieldError(name, "the value is outside what the fixed-point field holds");
    }
    raw = static_cast<T>(stored);
}

void FloatField(FieldVisitor& v, const char* name, float& value) {
    double wide = value;
    // Infinity and NaN are reported to the visitor as lossy before they are passed on.
    if (!std::isfinite(wide)) v.Lossy();
    v.Real(name, wide);
    if (v.Building()) value = static_cast<float>(wide);
}

void ColorField(FieldVisitor& v, const char* name, TSWFRGBAValue& color) {
    // VisitRGBA works on a TSWFRGBA, so the plain value takes a detour through a temporary and is
    // copied back when building.
    TSWFRGBA rgba(true);
    rgba.SetRGBA(color);
    v.Object(name, [&rgba](FieldVisitor& c) { VisitRGBA(c, rgba); });
    if (v.Building()) color = rgba.ToRGBA();
}

void FloatsField(FieldVisitor& v, const char* name, std::vector<float>& values) {
    // The lambda holds the vector by reference and indexes it on each call, so it stays right if
    // the elements move when the list is resized.
    v.List(name, values.size(), Resizer(values),
           [&values](FieldVisitor& e, size_t i) { FloatField(e, "Value", values[i]); });
}

}  // namespace

// An empty result means that Write will accept the filter; otherwise the text names the first
// problem found.
std::string TSWFFilter::Problem() const {
    const std::string kind = FilterID < 8 ? kFilterNames[FilterID] : "unknown";
    if (FilterID > filterGradientBevel) return "FilterID " + std::to_string(FilterID) + " is no filter";
    if (IsGradient(FilterID)) {
        // One count byte serves both lists, hence the limit of 255 and the demand for equal
        // lengths.
        if (Colors.empty() || Colors.size() > 255 || Ratios.size() != Colors.size()) {
            return kind + " filter: 1 to 255 colours, each with a ratio, are needed (" + std::to_string(Colors.size()) +
                   " colours, " + std::to_string(Ratios.size()) + " ratios)";
        }
    } else if (Colors.size() != ColorCount(FilterID)) {
        return kind + " filter: " + std::to_string(ColorCount(FilterID)) + " colours are needed, not " +
               std::to_string(Colors.size());
    }
    // Bevel and the gradient kinds give a bit of the flags byte to OnTop, which leaves four bits
    // for Passes; the other kinds that store it have five.
    if (Passes > (HasOnTop(FilterID) ? 15 : 31)) {
        return kind + " filter: Passes " + std::to_string(Passes) + " is more than its field holds";
    }
    // A 3 x 3 matrix needs 9 values. The product is taken as size_t to match the type of
    // Matrix.size().
    if (FilterID == filterConvolution && Matrix.size() != size_t{MatrixX} * MatrixY) {
        return "Convolution filter: a " + std::to_string(MatrixX) + " x " + std::to_string(MatrixY) +
               " matrix takes " + std::to_string(size_t{MatrixX} * MatrixY) + " values, not " +
               std::to_string(Matrix.size());
    }
    if (FilterID == filterColorMatrix && Matrix.size() != 20) {
        return "ColorMatrix filter: its matrix takes 20 values, not " + std::to_string(Matrix.size());
    }
    return {};
}

void TSWFFilter::Read(TBitsEngine& engine) {
    FilterID = engine.ReadByte();
    // The lists are filled with push_back, so they must be emptied for an object that is read
    // again. Members that the new kind does not store keep their old values.
    Colors.clear();
    Ratios.clear();
    Matrix.clear();
    switch (FilterID) {
        case filterColorMatrix:
            for (int i = 0; i < 20; ++i) Matrix.push_back(ReadFloat(engine));
            return;
        case filterConvolution: {
            MatrixX = engine.ReadByte();
            MatrixY = engine.ReadByte();
            Divisor = ReadFloat(engine);
            Bias = ReadFloat(engine);
            // Every value takes four bytes of the body: a size the body
            // cannot hold ends in a short read, not in memory.
            const size_t count = size_t{MatrixX} * MatrixY;
            for (size_t i = 0; i < count; ++i) Matrix.push_back(ReadFloat(engine));
            DefaultColor = engine.ReadRGBA();
            const uint8_t flags = engine.ReadByte();
            Clamp = flags & 0x02;
            PreserveAlpha = flags & 0x01;
            return;
        }
        case filterBlur:
            BlurX = static_cast<int32_t>(engine.ReadDWord());
            BlurY = static_cast<int32_t>(engine.ReadDWord());
            // The count sits in the upper five bits: 0x18 means 3 passes. The low three bits are
            // dropped, and Write puts zeros there.
            Passes = engine.ReadByte() >> 3;
            return;
        case filterDropShadow:
        case filterGlow:
        case filterBevel:
        case filterGradientGlow:
        case filterGradientBevel:
            break;
        default:
            throw FormatError("FilterID " + std::to_string(FilterID) + " is no filter");
    }
    if (IsGradient(FilterID)) {
        const uint8_t count = engine.ReadByte();
        // The colours all come before the first ratio, so the two loops cannot be merged into
        // pairs.
        for (int i = 0; i < count; ++i) Colors.push_back(engine.ReadRGBA());
        for (int i = 0; i < count; ++i) Ratios.push_back(engine.ReadByte());
    } else {
        for (size_t i = 0; i < ColorCount(FilterID); ++i) Colors.push_back(engine.ReadRGBA());
    }
    BlurX = static_cast<int32_t>(engine.ReadDWord());
    BlurY = static_cast<int32_t>(engine.ReadDWord());
    // A glow stores neither value. Reading them anyway would take eight bytes that belong to
    // Strength and what follows.
    if (FilterID != filterGlow) {
        Angle = static_cast<int32_t>(engine.ReadDWord());
        Distance = static_cast<int32_t>(engine.ReadDWord());
    }
    Strength = static_cast<int16_t>(engine.ReadWord());
    const uint8_t flags = engine.ReadByte();
    InnerShadow = flags & 0x80;
    Knockout = flags & 0x40;
    CompositeSource = flags & 0x20;
    // For a bevel, flags of 0xB3 mean InnerShadow, CompositeSource, OnTop and 3 passes. For a drop
    // shadow the same byte has no OnTop bit, and its low five bits give 19 passes.
    if (HasOnTop(FilterID)) {
        OnTop = flags & 0x10;
        Passes = flags & 0x0F;
    } else {
        Passes = flags & 0x1F;
    }
}

void TSWFFilter::Write(TBitsEngine& engine) const {
    // Checking first means that a refused filter writes none of its bytes. The packing below also
    // relies on the ranges checked here.
    if (const std::string problem = Problem(); !problem.empty()) throw ValueError(problem);
    engine.WriteByte(FilterID);
    switch (FilterID) {
        case filterColorMatrix:
            for (float value : Matrix) WriteFloat(engine, value);
            return;
        case filterConvolution:
            engine.WriteByte(MatrixX);
            engine.WriteByte(MatrixY);
            WriteFloat(engine, Divisor);
            WriteFloat(engine, Bias);
            for (float value : Matrix) WriteFloat(engine, value);
            engine.WriteRGBA(DefaultColor);
            engine.WriteByte((Clamp ? 0x02 : 0) | (PreserveAlpha ? 0x01 : 0));
            return;
        case filterBlur:
            engine.WriteDWord(static_cast<uint32_t>(BlurX));
            engine.WriteDWord(static_cast<uint32_t>(BlurY));
            // Problem has limited Passes to 31, so the shifted value is at most 248 and fits the
            // byte.
            engine.WriteByte(static_cast<uint8_t>(Passes << 3));
            return;
        default:
            break;
    }
    if (IsGradient(FilterID)) engine.WriteByte(static_cast<uint8_t>(Colors.size()));
    for (TSWFRGBAValue color : Colors) engine.WriteRGBA(color);
    for (uint8_t ratio : Ratios) engine.WriteByte(ratio);
    engine.WriteDWord(static_cast<uint32_t>(BlurX));
    engine.WriteDWord(static_cast<uint32_t>(BlurY));
    if (FilterID != filterGlow) {
        engine.WriteDWord(static_cast<uint32_t>(Angle));
        engine.WriteDWord(static_cast<uint32_t>(Distance));
    }
    engine.WriteWord(static_cast<uint16_t>(Strength));
    uint8_t flags = (InnerShadow ? 0x80 : 0) | (Knockout ? 0x40 : 0) | (CompositeSource ? 0x20 : 0);
    // Passes goes in unmasked because Problem has bounded it. On a bevel, a value of 16 would land
    // on the OnTop bit.
    flags |= HasOnTop(FilterID) ? ((OnTop ? 0x10 : 0) | Passes) : Passes;
    engine.WriteByte(flags);
}

void TSWFFilter::Fields(FieldVisitor& v) {
    Field(v, "FilterID", FilterID);
    // The id is visited first because it decides which fields follow, and when building an unknown
    // one is refused before any of them is asked for.
    if (v.Building() && FilterID > filterGradientBevel) {
        throw FieldError("FilterID", std::to_string(FilterID) + " is no filter (0 to 7)");
    }
    switch (FilterID) {
        case filterColorMatrix:
            FloatsField(v, "Matrix", Matrix);
            return;
        case filterConvolution:
            Field(v, "MatrixX", MatrixX);
            Field(v, "MatrixY", MatrixY);
            FloatField(v, "Divisor", Divisor);
            FloatField(v, "Bias", Bias);
            FloatsField(v, "Matrix", Matrix);
            ColorField(v, "DefaultColor", DefaultColor);
            Field(v, "Clamp", Clamp);
            Field(v, "PreserveAlpha", PreserveAlpha);
            return;
        default:
            break;
    }
    if (IsGradient(FilterID)) {
        v.List("GradientColors", Colors.size(), Resizer(Colors),
               [this](FieldVisitor& c, size_t i) { ColorField(c, "Color", Colors[i]); });
        IntegerList(v, "GradientRatio", Ratios);
    } else if (FilterID == filterDropShadow || FilterID == filterGlow) {
        // When building, the list may have any length from before, so it gets its fixed size
        // before it is indexed. When showing, at() throws if the colour is missing.
        if (v.Building()) Colors.resize(1);
        ColorField(v, FilterID == filterGlow ? "GlowColor" : "DropShadowColor", Colors.at(0));
    } else if (FilterID == filterBevel) {
        if (v.Building()) Colors.resize(2);
        ColorField(v, "HighlightColor", Colors.at(0));
        ColorField(v, "ShadowColor", Colors.at(1));
    }
    FixedField(v, "BlurX", BlurX, 16);
    FixedField(v, "BlurY", BlurY, 16);
    if (FilterID == filterBlur) {
        Field(v, "Passes", Passes);
        return;
    }
    if (FilterID != filterGlow) {
        FixedField(v, "Angle", Angle, 16);
        FixedField(v, "Distance", Distance, 16);
    }
    FixedField(v, "Strength", Strength, 8);
    // Both names stand for the same member; the two glow kinds show it as InnerGlow.
    Field(v, FilterID == filterGlow || FilterID == filterGradientGlow ? "InnerGlow" : "InnerShadow", InnerShadow);
    Field(v, "Knockout", Knockout);
    Field(v, "CompositeSource", CompositeSource);
    if (HasOnTop(FilterID)) Field(v, "OnTop", OnTop);
    Field(v, "Passes", Passes);
}

std::vector<TSWFFilter> ReadFilterList(TBitsEngine& engine) {
    const uint8_t count = engine.ReadByte();
    std::vector<TSWFFilter> filters;
    for (int i = 0; i < count; ++i) {
        // Each filter is read into a fresh element, so nothing carries over from the one before.
        // An exception from Read abandons the whole list.
        filters.emplace_back();
        filters.back().Read(engine);
    }
    return filters;
}

void WriteFilterList(TBitsEngine& engine, const std::vector<TSWFFilter>& filters, const std::string& owner) {
    if (filters.size() > 255) {
        throw ValueError(owner + ": " + std::to_string(filters.size()) + " filters, more than the 255 a list holds");
    }
    // The count goes out before the filters are checked, so when a later one throws, the count and
    // the earlier filters have already been written.
    engine.WriteByte(static_cast<uint8_t>(filters.size()));
    for (size_t i = 0; i < filters.size(); ++i) {
        try {
            filters[i].Write(engine);
        } catch (const ValueError& error) {
            // The index starts at 0, so trouble in the third filter is reported as
            // SurfaceFilterList[2]. Exceptions other than ValueError pass through unchanged.
            throw ValueError(owner + ": SurfaceFilterList[" + std::to_string(i) + "]: " + error.what());
        }
    }
}

void FilterListFields(FieldVisitor& v, std::vector<TSWFFilter>& filters) {
    v.List("SurfaceFilterList", filters.size(), Resizer(filters),
           [&filters](FieldVisitor& f, size_t i) { filters[i].Fields(f); });
}

void CheckBlendMode(uint8_t mode, const std::string& owner) {
    // The message below spells out the range, so it has to be changed together with
    // kLastBlendMode.
    if (mode > kLastBlendMode) {
        throw ValueError(owner + ": BlendMode " + std::to_string(mode) +
                         " is no blend mode the format defines (0 to 14)");
    }
}

}  // namespace marblewick
