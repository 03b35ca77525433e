// Rectangles, colours, matrices and colour transforms as the objects tags
// keep. They hold values and convert to and from the engine's value records;
// the owning tag does the writing.
#pragma once

#include <cstdint>

#include <marblewick/swf/core/bits_engine.h>

namespace marblewick {

class TSWFRect {
public:
    void FromRec(const TSWFRectRec& rec);
    void FromTRect(const TRect& rect);
    TSWFRectRec ToRec() const { return {Xmin, Xmax, Ymin, Ymax, Bits}; }
    TRect ToTRect() const { return {Xmin, Ymin, Xmax, Ymax}; }
    void SetXmin(int32_t value);
    void SetXmax(int32_t value);
    void SetYmin(int32_t value);
    void SetYmax(int32_t value);
    void Assign(const TSWFRect& source) { FromRec(source.ToRec()); }

    uint8_t Bits = 0;  // as TSWFRectRec::Bits
    int32_t Xmax = 0;
    int32_t Xmin = 0;
    int32_t Ymax = 0;
    int32_t Ymin = 0;

private:
    void OrderX();
    void OrderY();
};

class TSWFRGB {
public:
    virtual ~TSWFRGB() = default;
    virtual void SetRGB(const TSWFRGBRec& rec);
    virtual void Assign(const TSWFRGB& source);
    TSWFRGBRec ToRec() const { return {R, G, B}; }

    uint8_t B = 0;
    uint8_t G = 0;
    uint8_t R = 0;
};

class TSWFRGBA : public TSWFRGB {
public:
    explicit TSWFRGBA(bool hasAlpha = false) : A(hasAlpha ? 0 : 255) { SetHasAlpha(hasAlpha); }

    void SetRGB(const TSWFRGBRec& rec) override;
    void Assign(const TSWFRGB& source) override;
    void SetAlpha(uint8_t a);
    void SetHasAlpha(bool value);
    TSWFRGBAValue ToRGBA() const { return MakeRGBA(R, G, B, A); }
    void SetRGBA(TSWFRGBAValue value);

    uint8_t A;
    bool HasAlpha = false;
};

class TSWFColorTransform {
public:
    void SetRedAdd(int32_t value);
    void SetGreenAdd(int32_t value);
    void SetBlueAdd(int32_t value);
    void SetAlphaAdd(int32_t value);
    void SetRedMult(int32_t value);
    void SetGreenMult(int32_t value);
    void SetBlueMult(int32_t value);
    void SetAlphaMult(int32_t value);
    TSWFColorTransformRec ToRec() const;
    void FromRec(const TSWFColorTransformRec& rec);
    void Assign(const TSWFColorTransform& source) { *this = source; }

    int32_t AlphaAdd = 0;
    int32_t BlueAdd = 0;
    int32_t GreenAdd = 0;
    int32_t RedAdd = 0;
    bool HasAdd = false;
    bool HasAlpha = false;
    bool HasMult = false;
    int32_t AlphaMult = 0;
    int32_t BlueMult = 0;
    int32_t GreenMult = 0;
    int32_t RedMult = 0;
    uint8_t Bits = 0;  // as TSWFColorTransformRec::Bits
};

class TSWFMatrix {
public:
    void Assign(const TSWFMatrix& source) { *this = source; }
    TSWFMatrixRec ToRec() const;
    void FromRec(const TSWFMatrixRec& rec);
    // Moves what the matrix maps by (dx, dy) of its own space, in front of
    // the transform: the translation grows by the scaled and rotated offset.
    void TranslateBefore(int32_t dx, int32_t dy);

    bool HasScale = false;
    bool HasRotate = false;
    int32_t ScaleX = 0;
    int32_t ScaleY = 0;
    int32_t RotateSkew1 = 0;
    int32_t RotateSkew0 = 0;
    int32_t TranslateX = 0;
    int32_t TranslateY = 0;
    // As TSWFMatrixRec's: widths stored wider than needed; 0 otherwise.
    uint8_t ScaleBits = 0;
    uint8_t RotateBits = 0;
    uint8_t TranslateBits = 0;
};

}  // namespace marblewick
