// TBitsEngine: the one writer and reader of SWF binary data. Bit fields go
// most significant bit first; integers are little-endian; RECT, MATRIX and
// CXFORM records, colours and strings have their own operations. The engine
// lies over a stream it does not own and keeps at most one partial byte.
#pragma once

#include <cstdint>
#include <string>

#include <marblewick/platform/byte_stream.h>

namespace marblewick {

struct TSWFRectRec {
    int32_t Xmin = 0;
    int32_t Xmax = 0;
    int32_t Ymin = 0;
    int32_t Ymax = 0;
    // The width its fields are stored in when wider than they need; 0: the
    // narrowest, as writers store them.
    uint8_t Bits = 0;
    bool operator==(const TSWFRectRec&) const = default;
};

// The platform rectangle: Left/Right are x values, Top/Bottom y values.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TRect&) const = default;
};

struct TSWFRGBRec {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    bool operator==(const TSWFRGBRec&) const = default;
};

// R in bits 0-7, G in 8-15, B in 16-23, A in 24-31.
using TSWFRGBAValue = uint32_t;

struct TSWFMatrixRec {
    bool HasScale = false;
    bool HasRotate = false;
    int32_t ScaleX = 0;
    int32_t ScaleY = 0;
    int32_t RotateSkew1 = 0;
    int32_t RotateSkew0 = 0;
    int32_t TranslateX = 0;
    int32_t TranslateY = 0;
    // The widths of its parts when stored wider than they need; 0: the
    // narrowest.
    uint8_t ScaleBits = 0;
    uint8_t RotateBits = 0;
    uint8_t TranslateBits = 0;
    bool operator==(const TSWFMatrixRec&) const = default;
};

struct TSWFColorTransformRec {
    int16_t RedAdd = 0;
    int16_t GreenAdd = 0;
    int16_t BlueAdd = 0;
    int16_t AlphaAdd = 0;
    int16_t RedMult = 0;
    int16_t GreenMult = 0;
    int16_t BlueMult = 0;
    int16_t AlphaMult = 0;
    bool HasAdd = false;
    bool HasMult = false;
    bool HasAlpha = false;
    uint8_t Bits = 0;  // the fields' width when stored wider than they need; 0: the narrowest
    bool operator==(const TSWFColorTransformRec&) const = default;
};

// The version an engine reads and writes text for when nobody says another:
// the first whose strings are UTF-8.
constexpr uint8_t kFirstUtf8Version = 6;

class TBitsEngine {
public:
    // version: the file's version, which decides how text is stored.
    explicit TBitsEngine(ByteStream& stream, uint8_t version = kFirstUtf8Version)
        : Stream(stream), SWFVersion(version) {}
    TBitsEngine(const TBitsEngine&) = delete;
    TBitsEngine& operator=(const TBitsEngine&) = delete;

    // Writing.
    void WriteBits(int32_t value, int count);
    void WriteBit(bool flag) { WriteBits(flag ? 1 : 0, 1); }
    void FlushBits(bool writePending);
    void WriteByte(uint8_t value);
    void WriteWord(uint16_t value);
    void WriteDWord(uint32_t value);
    void WriteRGB(const TSWFRGBRec& color);
    void WriteRGBA(TSWFRGBAValue color);
    void WriteRect(const TSWFRectRec& rect);
    void WriteRect(const TRect& rect);
    void WriteMatrix(const TSWFMatrixRec& matrix);
    void WriteColorTransform(const TSWFColorTransformRec& transform);
    // Text is UTF-8 in the library. From version 6 a file stores it as it
    // stands; below, in Windows-1252, and a character with no byte there is
    // refused. A zero-terminated string (addZero) may hold no zero byte,
    // which would end it early. Refusals are ValueError naming the field.
    void WriteString(const std::string& text, const char* field, bool addZero = true);
    // The bytes WriteString stores for text (without the zero), for strings
    // whose length is written before them.
    std::string EncodeString(const std::string& text, const char* field) const;
    void WriteBytes(const uint8_t* data, int64_t length, bool addZero = false);

    // Reading. A read past the end of the stream throws FormatError.
    uint8_t ReadByte();
    uint16_t ReadWord();
    uint32_t ReadDWord();
    uint32_t ReadBits(int count);
    int32_t ReadSignedBits(int count);
    TRect ReadRect();
    // The rectangle with the width of its fields, where wider than needed.
    TSWFRectRec ReadRectRec();
    TSWFMatrixRec ReadMatrix();
    TSWFColorTransformRec ReadColorTransform(bool hasAlpha);
    TSWFRGBRec ReadRGB();
    TSWFRGBAValue ReadRGBA();
    // A zero-terminated string as UTF-8: below version 6 its Windows-1252
    // bytes are converted, from version 6 its bytes are kept as they are.
    std::string ReadString();
    // A string of a given length, cut at its first zero, converted as
    // ReadString converts.
    std::string ReadFixedString(int length);
    // Stored bytes as UTF-8, as ReadString converts them.
    std::string DecodeString(std::string bytes) const;

    ByteStream& Stream;  // not owned
    uint8_t SWFVersion;
    uint8_t BitBuffer = 0;
    uint8_t BitCount = 0;
};

// Field widths and value helpers.
// True when value fits a signed bit field of the width given (0 bits hold 0).
bool FitsSignedBits(int64_t value, int bits);
// The width WriteRect gives the fields of a rectangle.
int RectFieldBits(const TRect& rect);
int UnsignedBitCount(uint32_t value);
int SignedBitCount(int32_t value);
int32_t MaxAbs(int32_t a, int32_t b);
int32_t MaxAbs(int32_t a, int32_t b, int32_t c, int32_t d);
bool TestBit(uint32_t value, int n);
float Fixed8ToFloat(uint16_t value);
uint16_t FloatToFixed8(float value);
TSWFRGBRec MakeRGB(uint8_t r, uint8_t g, uint8_t b);
TSWFRGBAValue MakeRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
TSWFRGBRec ColorToRGB(uint32_t color);
TSWFRectRec RectToSWFRect(const TRect& rect, bool pixels);
TSWFMatrixRec MakeMatrixRec(bool hasScale, bool hasRotate, int32_t scaleX, int32_t scaleY,
                            int32_t rotateSkew1, int32_t rotateSkew0, int32_t translateX,
                            int32_t translateY);

}  // namespace marblewick
