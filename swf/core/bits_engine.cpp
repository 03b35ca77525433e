/*
 * Writes and reads SWF's bit-packed records, most significant bit first, over a byte stream.
 * BitBuffer and BitCount hold the bits of a byte not yet complete when writing, or not yet
 * consumed when reading, so FlushBits must come between the two directions and before whole-byte
 * access that has to be aligned. Signed fields share one width per group, worked out by MaxAbs and
 * SignedBitCount. A reader stores the width it met when that differs from the computed one, and
 * the writers use it again, so records go back out as they came.
 */
#include <marblewick/swf/core/bits_engine.h>

#include <bit>

#include <string>

#include <stdexcept>

#include <algorithm>
#include <cmath>

#include "platform/code_page.h"
#include <marblewick/platform/errors.h>
#include "swf/core/rounding.h"

namespace marblewick {
namespace {

// Negates in unsigned arithmetic, because -2^31 has no positive int32_t; it comes out as 2^31.
uint32_t Magnitude(int32_t value) {
    return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// The test for 32 is needed because shifting a 32-bit value by 32 is undefined.
uint32_t LowBits(uint32_t value, int count) {
    return count >= 32 ? value : value & ((1u << count) - 1u);
}

}  // namespace

// --- writing ---------------------------------------------------------------

void TBitsEngine::WriteBits(int32_t value, int count) {
    if (count <= 0) return;
    count = std::min(count, 32);
    const uint32_t v = LowBits(static_cast<uint32_t>(value), count);
    const int total = count + BitCount;
    if (total < 8) {
        BitBuffer = static_cast<uint8_t>((BitBuffer << count) | v);
        BitCount = static_cast<uint8_t>(total);
        return;
    }
    const int bytes = total / 8;
    const int rest = total % 8;
    // The shift is at least 1, since count - rest equals 8 * bytes - BitCount and BitCount is at
    // most 7.
    const uint64_t word = (uint64_t{BitBuffer} << (count - rest)) + (uint64_t{v} >> rest);
    uint8_t out[5];
    for (int i = 0; i < bytes; ++i) {
        out[i] = static_cast<uint8_t>(word >> (8 * (bytes - 1 - i)));
    }
    Stream.Write(out, static_cast<size_t>(bytes));
    BitBuffer = static_cast<uint8_t>(LowBits(v, rest));
    BitCount = static_cast<uint8_t>(rest);
}

// When writing, true pads the pending bits with zeros at the low end: 101 becomes 0xA0. When
// reading, false drops the rest of the current byte, so the next read starts on a byte boundary.
void TBitsEngine::FlushBits(bool writePending) {
    if (BitCount == 0) return;
    if (writePending) Stream.WriteU8(static_cast<uint8_t>(BitBuffer << (8 - BitCount)));
    BitBuffer = 0;
    BitCount = 0;
}

// Does not align: with bits pending, the value is spread over two bytes. WriteWord and WriteDWord
// pad to a byte boundary first.
void TBitsEngine::WriteByte(uint8_t value) {
    if (BitCount > 0) {
        WriteBits(value, 8);
    } else {
        Stream.WriteU8(value);
    }
}

void TBitsEngine::WriteWord(uint16_t value) {
    FlushBits(true);
    const uint8_t out[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    Stream.Write(out, 2);
}

void TBitsEngine::WriteDWord(uint32_t value) {
    FlushBits(true);
    const uint8_t out[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    Stream.Write(out, 4);
}

// Goes straight to the stream without a flush, as WriteRGBA does. Bits still pending would come
// out after the colour, so the caller must be on a byte boundary.
void TBitsEngine::WriteRGB(const TSWFRGBRec& color) {
    const uint8_t out[3] = {color.R, color.G, color.B};
    Stream.Write(out, 3);
}

// Red is in the low byte of the value and is written first, the order in which ReadRGBA takes it
// back.
void TBitsEngine::WriteRGBA(TSWFRGBAValue color) {
    const uint8_t out[4] = {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                            static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 24)};
    Stream.Write(out, 4);
}

namespace {

// A field width that its size field can state; a record that needs more
// would be read back as other values, so it is refused.
// The width a record's values are written in: the stored one while they all
// fit in it (values read with it do), else the narrowest.
int StoredOr(int needed, int stored, std::initializer_list<int32_t> values) {
    if (stored == 0) return needed;
    for (const int32_t value : values) {
        if (!FitsSignedBits(value, stored)) return needed;
    }
    return stored;
}

// A size field of 5 bits states at most 31 and one of 4 bits at most 15.
int Width(int bits, int sizeFieldBits, const char* record) {
    const int most = (1 << sizeFieldBits) - 1;
    if (bits > most) {
        throw ValueError(std::string("a ") + record + " value needs " + std::to_string(bits) +
                                    " bits; its size field states at most " + std::to_string(most));
    }
    return bits;
}

}  // namespace

// The two's complement range: 8 bits hold -128 to 127. Widths of 0 and of 64 or more are settled
// first, as the shift is not defined for them.
bool FitsSignedBits(int64_t value, int bits) {
    if (bits <= 0) return value == 0;
    if (bits >= 64) return true;
    const int64_t half = int64_t{1} << (bits - 1);
    return value >= -half && value < half;
}

// The width WriteRect would work out for this rectangle, given without the limit of 31 that
// writing enforces.
int RectFieldBits(const TRect& value) {
    const TSWFRectRec rect = RectToSWFRect(value, false);
    return SignedBitCount(MaxAbs(rect.Xmin, rect.Xmax, rect.Ymin, rect.Ymax));
}

// The width is settled before the first bit goes out, so a refused rectangle writes nothing. For 0
// to 11000 by 0 to 8000, the 11000 needs 14 bits and a sign, so n is 15; 5 + 4 * 15 is 65 bits,
// padded to 9 bytes.
void TBitsEngine::WriteRect(const TSWFRectRec& rect) {
    const int n = Width(StoredOr(SignedBitCount(MaxAbs(rect.Xmin, rect.Xmax, rect.Ymin, rect.Ymax)), rect.Bits,
                                 {rect.Xmin, rect.Xmax, rect.Ymin, rect.Ymax}),
                        5, "RECT");
    WriteBits(n, 5);
    WriteBits(rect.Xmin, n);
    WriteBits(rect.Xmax, n);
    WriteBits(rect.Ymin, n);
    WriteBits(rect.Ymax, n);
    FlushBits(true);
}

void TBitsEngine::WriteRect(const TRect& rect) { WriteRect(RectToSWFRect(rect, false)); }

// Scale and rotation are each led by a flag bit and left out when it is 0. Translation has no
// flag: its width is always written, and a width of 0 stands for no movement. Each pair has a
// width of its own.
void TBitsEngine::WriteMatrix(const TSWFMatrixRec& matrix) {
    WriteBit(matrix.HasScale);
    if (matrix.HasScale) {
        const int n = Width(StoredOr(SignedBitCount(MaxAbs(matrix.ScaleX, matrix.ScaleY)), matrix.ScaleBits,
                                     {matrix.ScaleX, matrix.ScaleY}),
                            5, "MATRIX scale");
        WriteBits(n, 5);
        WriteBits(matrix.ScaleX, n);
        WriteBits(matrix.ScaleY, n);
    }
    WriteBit(matrix.HasRotate);
    if (matrix.HasRotate) {
        const int n = Width(StoredOr(SignedBitCount(MaxAbs(matrix.RotateSkew0, matrix.RotateSkew1)), matrix.RotateBits,
                                     {matrix.RotateSkew0, matrix.RotateSkew1}),
                            5, "MATRIX rotation");
        WriteBits(n, 5);
        WriteBits(matrix.RotateSkew0, n);
        WriteBits(matrix.RotateSkew1, n);
    }
    const int n = Width(StoredOr(SignedBitCount(MaxAbs(matrix.TranslateX, matrix.TranslateY)), matrix.TranslateBits,
                                 {matrix.TranslateX, matrix.TranslateY}),
                        5, "MATRIX translation");
    WriteBits(n, 5);
    if (n > 0) {
        WriteBits(matrix.TranslateX, n);
        WriteBits(matrix.TranslateY, n);
    }
    FlushBits(true);
}

// One width serves both groups, so the larger need wins: a factor of 256 needs 10 bits and makes
// an added 3 take 10 as well. Alpha is multiplied by 0 when it is not written, so that a leftover
// value cannot widen the others.
void TBitsEngine::WriteColorTransform(const TSWFColorTransformRec& t) {
    const int alpha = t.HasAlpha ? 1 : 0;
    const int f = t.HasAdd ? SignedBitCount(MaxAbs(t.RedAdd, t.GreenAdd, t.BlueAdd, t.AlphaAdd * alpha)) : 0;
    const int g = t.HasMult
                      ? SignedBitCount(MaxAbs(t.RedMult, t.GreenMult, t.BlueMult, t.AlphaMult * alpha))
                      : 0;
    const int n = Width(StoredOr(std::max(f, g), t.Bits,
                                 {t.HasMult ? t.RedMult : 0, t.HasMult ? t.GreenMult : 0, t.HasMult ? t.BlueMult : 0,
                                  t.HasMult ? t.AlphaMult * alpha : 0, t.HasAdd ? t.RedAdd : 0, t.HasAdd ? t.GreenAdd : 0,
                                  t.HasAdd ? t.BlueAdd : 0, t.HasAdd ? t.AlphaAdd * alpha : 0}),
                        4, "CXFORM");
    // The flags go out with add first, but the terms follow with multiply first.
    // ReadColorTransform depends on the same order.
    WriteBit(t.HasAdd);
    WriteBit(t.HasMult);
    if (t.HasAdd || t.HasMult) {
        WriteBits(n, 4);
        if (t.HasMult) {
            WriteBits(t.RedMult, n);
            WriteBits(t.GreenMult, n);
            WriteBits(t.BlueMult, n);
            if (t.HasAlpha) WriteBits(t.AlphaMult, n);
        }
        if (t.HasAdd) {
            WriteBits(t.RedAdd, n);
            WriteBits(t.GreenAdd, n);
            WriteBits(t.BlueAdd, n);
            if (t.HasAlpha) WriteBits(t.AlphaAdd, n);
        }
    }
    FlushBits(true);
}

// From kFirstUtf8Version on, text is stored as it is. Below that it must convert to Windows-1252
// without loss; a character that cannot is an error and is not replaced.
std::string TBitsEngine::EncodeString(const std::string& text, const char* field) const {
    if (SWFVersion >= kFirstUtf8Version) return text;
    size_t badAt = 0;
    std::optional<std::string> ansi = Utf8ToAnsiExact(text, &badAt);
    if (!ansi) {
        throw ValueError(std::string(field) + ": the text \"" + text.substr(0, 40) + "\" has, at byte " +
                         std::to_string(badAt) + ", a character that a version-" + std::to_string(SWFVersion) +
                         " file cannot store (below version 6 text is Windows-1252)");
    }
    return std::move(*ansi);
}

// The search for a zero byte applies only to strings that end in one, since a reader would stop
// there. Both this check and the conversion come before the first byte is written.
void TBitsEngine::WriteString(const std::string& text, const char* field, bool addZero) {
    const std::string bytes = EncodeString(text, field);
    if (addZero && bytes.find('\0') != std::string::npos) {
        throw ValueError(std::string(field) + ": a zero byte at " + std::to_string(bytes.find('\0')) +
                         " would end the string there");
    }
    WriteBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()),
               addZero);
}

std::string TBitsEngine::DecodeString(std::string bytes) const {
    if (SWFVersion >= kFirstUtf8Version) return bytes;
    return AnsiToUtf8(bytes);
}

// On a byte boundary the block goes out in one write; otherwise each byte is shifted in behind the
// pending bits. The closing zero follows the same alignment, because WriteByte makes the same
// distinction.
void TBitsEngine::WriteBytes(const uint8_t* data, int64_t length, bool addZero) {
    if (length > 0) {
        if (BitCount == 0) {
            Stream.Write(data, static_cast<size_t>(length));
        } else {
            for (int64_t i = 0; i < length; ++i) WriteBits(data[i], 8);
        }
    }
    if (addZero) WriteByte(0);
}

// --- reading ---------------------------------------------------------------

uint8_t TBitsEngine::ReadByte() { return Stream.ReadU8(); }

uint16_t TBitsEngine::ReadWord() {
    uint8_t in[2];
    Stream.ReadExact(in, 2);
    return static_cast<uint16_t>(in[0] | (in[1] << 8));
}

uint32_t TBitsEngine::ReadDWord() {
    uint8_t in[4];
    Stream.ReadExact(in, 4);
    return uint32_t{in[0]} | (uint32_t{in[1]} << 8) | (uint32_t{in[2]} << 16) | (uint32_t{in[3]} << 24);
}

// Uses up the held bits, then loads a byte at a time. With 101 held and a next byte of 0xC1, ten
// bits are 101 followed by 1100000, or 736, and the last bit, 1, stays held. A count of 0 or less
// reads nothing, and one above 32 is taken as 32.
uint32_t TBitsEngine::ReadBits(int count) {
    if (count <= 0) return 0;
    count = std::min(count, 32);
    uint64_t result = 0;
    while (count > BitCount) {
        result |= uint64_t{BitBuffer} << (count - BitCount);
        count -= BitCount;
        BitBuffer = Stream.ReadU8();
        BitCount = 8;
    }
    result |= uint64_t{BitBuffer} >> (BitCount - count);
    BitCount = static_cast<uint8_t>(BitCount - count);
    BitBuffer = static_cast<uint8_t>(LowBits(BitBuffer, BitCount));
    return static_cast<uint32_t>(result);
}

int32_t TBitsEngine::ReadSignedBits(int count) {
    uint32_t value = ReadBits(count);
    // Copies the sign bit into the bits above it: 1100 read in 4 bits is 12 and becomes -4. A
    // count of 32 is left out, since it needs no extension and a shift by 32 is undefined.
    if (count > 0 && count < 32 && (value & (1u << (count - 1)))) value |= ~0u << count;
    return static_cast<int32_t>(value);
}

// The stored width is lost here; a rectangle that has to be written back bit for bit must be read
// with ReadRectRec.
TRect TBitsEngine::ReadRect() {
    const TSWFRectRec rect = ReadRectRec();
    return {rect.Xmin, rect.Ymin, rect.Xmax, rect.Ymax};
}

TSWFRectRec TBitsEngine::ReadRectRec() {
    const int n = static_cast<int>(ReadBits(5));
    TSWFRectRec rect;
    rect.Xmin = ReadSignedBits(n);
    rect.Xmax = ReadSignedBits(n);
    rect.Ymin = ReadSignedBits(n);
    rect.Ymax = ReadSignedBits(n);
    FlushBits(false);
    // Kept only when it differs from the computed width, so Bits does not pin the width of an
    // ordinary record whose values are changed later.
    if (n != SignedBitCount(MaxAbs(rect.Xmin, rect.Xmax, rect.Ymin, rect.Ymax))) rect.Bits = static_cast<uint8_t>(n);
    return rect;
}

TSWFMatrixRec TBitsEngine::ReadMatrix() {
    TSWFMatrixRec matrix{};
    // A width above what the values need is kept, so they are written back
    // as stored.
    const auto wider = [](int n, int32_t a, int32_t b) {
        return static_cast<uint8_t>(n != SignedBitCount(MaxAbs(a, b)) ? n : 0);
    };
    matrix.HasScale = ReadBits(1) == 1;
    if (matrix.HasScale) {
        const int n = static_cast<int>(ReadBits(5));
        matrix.ScaleX = ReadSignedBits(n);
        matrix.ScaleY = ReadSignedBits(n);
        matrix.ScaleBits = wider(n, matrix.ScaleX, matrix.ScaleY);
    }
    matrix.HasRotate = ReadBits(1) == 1;
    if (matrix.HasRotate) {
        const int n = static_cast<int>(ReadBits(5));
        matrix.RotateSkew0 = ReadSignedBits(n);
        matrix.RotateSkew1 = ReadSignedBits(n);
        matrix.RotateBits = wider(n, matrix.RotateSkew0, matrix.RotateSkew1);
    }
    const int n = static_cast<int>(ReadBits(5));
    matrix.TranslateX = ReadSignedBits(n);
    matrix.TranslateY = ReadSignedBits(n);
    matrix.TranslateBits = wider(n, matrix.TranslateX, matrix.TranslateY);
    FlushBits(false);
    return matrix;
}

// The record does not say whether it has alpha terms, so the caller must know. A wrong hasAlpha
// shifts the terms that follow. The width is at most 15, so each term fits in 16 bits.
TSWFColorTransformRec TBitsEngine::ReadColorTransform(bool hasAlpha) {
    TSWFColorTransformRec t{};
    t.HasAlpha = hasAlpha;
    t.HasAdd = ReadBits(1) == 1;
    t.HasMult = ReadBits(1) == 1;
    if (t.HasAdd || t.HasMult) {
        const int n = static_cast<int>(ReadBits(4));
        auto term = [&] { return static_cast<int16_t>(ReadSignedBits(n)); };
        if (t.HasMult) {
            t.RedMult = term();
            t.GreenMult = term();
            t.BlueMult = term();
            if (hasAlpha) t.AlphaMult = term();
        }
        if (t.HasAdd) {
            t.RedAdd = term();
            t.GreenAdd = term();
            t.BlueAdd = term();
            if (hasAlpha) t.AlphaAdd = term();
        }
        const int alpha = hasAlpha ? 1 : 0;
        const int f = t.HasAdd ? SignedBitCount(MaxAbs(t.RedAdd, t.GreenAdd, t.BlueAdd, t.AlphaAdd * alpha)) : 0;
        const int g = t.HasMult ? SignedBitCount(MaxAbs(t.RedMult, t.GreenMult, t.BlueMult, t.AlphaMult * alpha)) : 0;
        if (n != std::max(f, g)) t.Bits = static_cast<uint8_t>(n);
    }
    FlushBits(false);
    return t;
}

TSWFRGBRec TBitsEngine::ReadRGB() {
    uint8_t in[3];
    Stream.ReadExact(in, 3);
    return MakeRGB(in[0], in[1], in[2]);
}

TSWFRGBAValue TBitsEngine::ReadRGBA() { return ReadDWord(); }

std::string TBitsEngine::ReadString() {
    std::string text;
    for (;;) {
        const uint8_t byte = Stream.ReadU8();
        if (byte == 0) return DecodeString(std::move(text));
        text += static_cast<char>(byte);
    }
}

// Reads the full length even when the text ends sooner, so the stream stands after the field; the
// first zero byte and what follows it are then cut off.
std::string TBitsEngine::ReadFixedString(int length) {
    if (length <= 0) return {};
    std::string bytes(static_cast<size_t>(length), '\0');
    Stream.ReadExact(bytes.data(), bytes.size());
    const auto zero = bytes.find('\0');
    if (zero != std::string::npos) bytes.resize(zero);
    return DecodeString(std::move(bytes));
}

// --- free functions --------------------------------------------------------

int UnsignedBitCount(uint32_t value) { return std::bit_width(value); }

// The bits of the magnitude and one for the sign: 5 takes 4, and 0 takes none. -128 counts as 9
// although 8 bits hold it; a record read with 8 therefore keeps that width, and StoredOr uses it
// again.
int SignedBitCount(int32_t value) {
    if (value == 0) return 0;
    return UnsignedBitCount(Magnitude(value)) + 1;
}

// The magnitude as a 32-bit value: that of -2^31 comes out as -2^31 again,
// which SignedBitCount still counts as 33 bits.
int32_t MaxAbs(int32_t a, int32_t b) { return static_cast<int32_t>(std::max(Magnitude(a), Magnitude(b))); }

// The inner results go through Magnitude once more, so a -2^31 among the values still comes out as
// the largest.
int32_t MaxAbs(int32_t a, int32_t b, int32_t c, int32_t d) { return MaxAbs(MaxAbs(a, b), MaxAbs(c, d)); }

// Bits are numbered from 1 at the low end, so bit 3 of 4 is set. Numbers outside 1 to 16 give
// false.
bool TestBit(uint32_t value, int n) {
    if (n < 1 || n > 16) return false;
    return ((value & 0xFFFFu) >> (n - 1)) & 1u;
}

float Fixed8ToFloat(uint16_t value) {
    return static_cast<float>(value >> 8) + static_cast<float>(value & 0xFF) / 256.0f;
}

// The fraction is rounded on its own and added, so it can carry: 1.999 gives 256 + 256, which is
// 2.0. Negative values wrap into 16 bits: -1.5 is -384, or 0xFE80. The fmod keeps large values
// within what the integer conversion can hold, and infinities and NaN give 0.
uint16_t FloatToFixed8(float value) {
    if (!std::isfinite(value)) return 0;
    const double whole = std::trunc(static_cast<double>(value));
    const double fraction = static_cast<double>(value) - whole;
    const auto integer = static_cast<int64_t>(std::fmod(whole, 65536.0));
    const auto fixed = integer * 256 + static_cast<int64_t>(RoundHalfEven(fraction * 256.0));
    return static_cast<uint16_t>(static_cast<uint64_t>(fixed) & 0xFFFFu);
}

TSWFRGBRec MakeRGB(uint8_t r, uint8_t g, uint8_t b) { return TSWFRGBRec{r, g, b}; }

TSWFRGBAValue MakeRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t{r} | (uint32_t{g} << 8) | (uint32_t{b} << 16) | (uint32_t{a} << 24);
}

// Red is the low byte and the top byte is ignored: 0x00FF8040 gives red 0x40, green 0x80 and blue
// 0xFF.
TSWFRGBRec ColorToRGB(uint32_t color) {
    return MakeRGB(static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                   static_cast<uint8_t>(color >> 16));
}

// Puts the edges in order, so a rectangle given right to left or bottom to top is accepted. With
// pixels set the edges are scaled to twips, 20 to a pixel: 550 becomes 11000.
TSWFRectRec RectToSWFRect(const TRect& rect, bool pixels) {
    TSWFRectRec out;
    out.Xmin = std::min(rect.Left, rect.Right);
    out.Xmax = std::max(rect.Left, rect.Right);
    out.Ymin = std::min(rect.Top, rect.Bottom);
    out.Ymax = std::max(rect.Top, rect.Bottom);
    if (pixels) {
        // Multiplied in 32 bits with wrap-around, as the format's writer would.
        auto twips = [](int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) * 20u); };
        out.Xmin = twips(out.Xmin);
        out.Xmax = twips(out.Xmax);
        out.Ymin = twips(out.Ymin);
        out.Ymax = twips(out.Ymax);
    }
    return out;
}

// Mind the argument order: rotateSkew1 comes before rotateSkew0, while WriteMatrix puts
// RotateSkew0 out first.
TSWFMatrixRec MakeMatrixRec(bool hasScale, bool hasRotate, int32_t scaleX, int32_t scaleY,
                            int32_t rotateSkew1, int32_t rotateSkew0, int32_t translateX,
                            int32_t translateY) {
    return TSWFMatrixRec{hasScale, hasRotate, scaleX, scaleY, rotateSkew1, rotateSkew0, translateX, translateY};
}

}  // namespace marblewick
