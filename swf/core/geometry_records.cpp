/*
 * Keeps rectangles, colours, colour transforms and matrices consistent as they are edited, and
 * converts them to and from plain records. Setters do more than store: rectangle setters put the
 * two ends in order, while alpha and transform setters raise the flags that say a value is
 * present. Code that writes the members directly has to keep those rules itself.
 */
#include <marblewick/swf/core/geometry_records.h>

#include <climits>
#include <cmath>
#include <string>
#include <utility>

#include <marblewick/platform/errors.h>

namespace marblewick {

// --- TSWFRect ----------------------------------------------------------------

void TSWFRect::OrderX() {
    if (Xmin > Xmax) std::swap(Xmin, Xmax);
}

void TSWFRect::OrderY() {
    if (Ymin > Ymax) std::swap(Ymin, Ymax);
}

void TSWFRect::FromRec(const TSWFRectRec& rec) {
    Bits = rec.Bits;
    Xmin = rec.Xmin;
    Xmax = rec.Xmax;
    Ymin = rec.Ymin;
    Ymax = rec.Ymax;
    OrderX();
    OrderY();
}

void TSWFRect::FromTRect(const TRect& rect) {
    Xmin = rect.Left;
    Ymin = rect.Top;
    Xmax = rect.Right;
    Ymax = rect.Bottom;
    OrderX();
    OrderY();
}

// A value past the other end swaps the two: on 0..100, SetXmin(150) leaves 100..150. To move
// 0..100 to 200..300, call SetXmax(300) and then SetXmin(200); the other order ends at 100..300.
void TSWFRect::SetXmin(int32_t value) {
    Xmin = value;
    OrderX();
}

void TSWFRect::SetXmax(int32_t value) {
    Xmax = value;
    OrderX();
}

void TSWFRect::SetYmin(int32_t value) {
    Ymin = value;
    OrderY();
}

void TSWFRect::SetYmax(int32_t value) {
    Ymax = value;
    OrderY();
}

// --- colours -----------------------------------------------------------------

void TSWFRGB::SetRGB(const TSWFRGBRec& rec) {
    R = rec.R;
    G = rec.G;
    B = rec.B;
}

void TSWFRGB::Assign(const TSWFRGB& source) { SetRGB(source.ToRec()); }

void TSWFRGBA::SetRGB(const TSWFRGBRec& rec) {
    TSWFRGB::SetRGB(rec);
    // Makes the colour opaque but leaves HasAlpha as it was, since SetAlpha raises that flag and
    // does not lower it.
    SetAlpha(255);
}

void TSWFRGBA::Assign(const TSWFRGB& source) {
    // The parameter type hides alpha, so the real type is asked: a TSWFRGBA source passes its
    // alpha on, a plain TSWFRGB makes this colour opaque.
    if (const auto* rgba = dynamic_cast<const TSWFRGBA*>(&source)) {
        SetRGBA(rgba->ToRGBA());
    } else {
        SetRGB(source.ToRec());
    }
}

void TSWFRGBA::SetAlpha(uint8_t a) {
    A = a;
    if (a != 255) HasAlpha = true;
}

void TSWFRGBA::SetHasAlpha(bool value) {
    HasAlpha = value;
    // Without an alpha channel the colour has to read as opaque, so an older A is discarded.
    if (!value) A = 255;
}

// Red sits in the low byte and alpha in the top one: 0x80FF0000 gives R 0, G 0, B 255, A 128, and
// that alpha raises HasAlpha.
void TSWFRGBA::SetRGBA(TSWFRGBAValue value) {
    R = static_cast<uint8_t>(value);
    G = static_cast<uint8_t>(value >> 8);
    B = static_cast<uint8_t>(value >> 16);
    SetAlpha(static_cast<uint8_t>(value >> 24));
}

// --- TSWFColorTransform ------------------------------------------------------

void TSWFColorTransform::SetRedAdd(int32_t value) { RedAdd = value, HasAdd = true; }
void TSWFColorTransform::SetGreenAdd(int32_t value) { GreenAdd = value, HasAdd = true; }
void TSWFColorTransform::SetBlueAdd(int32_t value) { BlueAdd = value, HasAdd = true; }
// Setting alpha alone also raises HasAdd, so the red, green and blue terms then count as present
// with whatever they hold.
void TSWFColorTransform::SetAlphaAdd(int32_t value) { AlphaAdd = value, HasAdd = true, HasAlpha = true; }
void TSWFColorTransform::SetRedMult(int32_t value) { RedMult = value, HasMult = true; }
void TSWFColorTransform::SetGreenMult(int32_t value) { GreenMult = value, HasMult = true; }
void TSWFColorTransform::SetBlueMult(int32_t value) { BlueMult = value, HasMult = true; }
void TSWFColorTransform::SetAlphaMult(int32_t value) { AlphaMult = value, HasMult = true, HasAlpha = true; }

TSWFColorTransformRec TSWFColorTransform::ToRec() const {
    // Starts zeroed, so terms whose flag is off come out as 0 even if this object still holds old
    // values for them.
    TSWFColorTransformRec rec{};
    rec.HasAlpha = HasAlpha;
    rec.HasAdd = HasAdd;
    if (HasAdd) {
        rec.RedAdd = static_cast<int16_t>(RedAdd);
        rec.GreenAdd = static_cast<int16_t>(GreenAdd);
        rec.BlueAdd = static_cast<int16_t>(BlueAdd);
        if (HasAlpha) rec.AlphaAdd = static_cast<int16_t>(AlphaAdd);
    }
    rec.HasMult = HasMult;
    if (HasMult) {
        rec.RedMult = static_cast<int16_t>(RedMult);
        rec.GreenMult = static_cast<int16_t>(GreenMult);
        rec.BlueMult = static_cast<int16_t>(BlueMult);
        if (HasAlpha) rec.AlphaMult = static_cast<int16_t>(AlphaMult);
    }
    rec.Bits = Bits;
    return rec;
}

void TSWFColorTransform::FromRec(const TSWFColorTransformRec& rec) {
    HasAlpha = rec.HasAlpha;
    Bits = rec.Bits;
    if (rec.HasAdd) {
        SetRedAdd(rec.RedAdd);
        SetGreenAdd(rec.GreenAdd);
        SetBlueAdd(rec.BlueAdd);
        if (rec.HasAlpha) SetAlphaAdd(rec.AlphaAdd);
    } else {
        // The setters only raise flags, so a group the record lacks has to be switched off here;
        // its old values remain, and ToRec skips them.
        HasAdd = false;
    }
    if (rec.HasMult) {
        SetRedMult(rec.RedMult);
        SetGreenMult(rec.GreenMult);
        SetBlueMult(rec.BlueMult);
        if (rec.HasAlpha) SetAlphaMult(rec.AlphaMult);
    } else {
        HasMult = false;
    }
}

// --- TSWFMatrix --------------------------------------------------------------

TSWFMatrixRec TSWFMatrix::ToRec() const {
    TSWFMatrixRec rec =
        MakeMatrixRec(HasScale, HasRotate, ScaleX, ScaleY, RotateSkew1, RotateSkew0, TranslateX, TranslateY);
    rec.ScaleBits = ScaleBits;
    rec.RotateBits = RotateBits;
    rec.TranslateBits = TranslateBits;
    return rec;
}

void TSWFMatrix::FromRec(const TSWFMatrixRec& rec) {
    HasScale = rec.HasScale;
    HasRotate = rec.HasRotate;
    ScaleX = rec.ScaleX;
    ScaleY = rec.ScaleY;
    RotateSkew1 = rec.RotateSkew1;
    RotateSkew0 = rec.RotateSkew0;
    TranslateX = rec.TranslateX;
    TranslateY = rec.TranslateY;
    ScaleBits = rec.ScaleBits;
    RotateBits = rec.RotateBits;
    TranslateBits = rec.TranslateBits;
}

// Applies the offset in the matrix's own space, so (dx, dy) goes through scale and skew before it
// is added. Factors are 16.16 fixed point, 65536 being 1.0: with ScaleX 131072 and no skew, dx 100
// adds 200 to TranslateX. An absent scale counts as 1.0 and an absent skew as 0.
void TSWFMatrix::TranslateBefore(int32_t dx, int32_t dy) {
    const int64_t a = HasScale ? ScaleX : 65536, d = HasScale ? ScaleY : 65536;
    const int64_t b = HasRotate ? RotateSkew0 : 0, c = HasRotate ? RotateSkew1 : 0;
    // llround takes halves away from zero: a scale of 0.5 with dx 1 gives 0.5, which becomes 1.
    const auto fixed = [](int64_t product) { return static_cast<int64_t>(std::llround(static_cast<double>(product) / 65536.0)); };
    const int64_t x = TranslateX + fixed(a * dx + c * dy);
    const int64_t y = TranslateY + fixed(b * dx + d * dy);
    // Tested before either member is assigned, so a throw leaves the matrix unchanged.
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) {
        throw ValueError("a matrix translation of (" + std::to_string(x) + ", " + std::to_string(y) +
                         ") twips is more than a MATRIX can state");
    }
    TranslateX = static_cast<int32_t>(x);
    TranslateY = static_cast<int32_t>(y);
}

}  // namespace marblewick
