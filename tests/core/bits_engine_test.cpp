/*
 * Pins down the bit-level writing and reading of SWF data, by exact bytes for the writer and by
 * round trip or short input for the reader. Each row of the write table is a lambda run on an
 * engine whose output is compared as hex. The state behind most cases is the engine's run of
 * pending bits: some calls push their bytes through it, some pad it out first, and WriteRGB goes
 * past it. Reads therefore have to repeat the order and the flushes of the writes, as nothing in
 * the stream marks where a field starts.
 */
#include <marblewick/swf/core/bits_engine.h>

#include <gtest/gtest.h>

#include <random>

#include <marblewick/platform/errors.h>
#include "swf/core/bit_packer.h"
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;
using test::Written;

// The name becomes part of the test's name in GoogleTest, so it has to be unique in the table and
// made of letters, digits and underscores.
struct WriteCase {
    const char* name;
    std::function<void(TBitsEngine&)> write;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WriteCase; without it a failure prints the raw bytes of the struct.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class BitsEngineWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(BitsEngineWrite, ProducesExpectedBytes) {
    // Both sides go through ToHex, so the spacing in the expected text does not matter and a
    // failure shows readable hex.
    EXPECT_EQ(ToHex(Written(GetParam().write)), ToHex(Hex(GetParam().expected)));
}

// The frame rectangle shows how a size is chosen: 11000 needs 14 bits and a sign, so 15 for all
// four fields. The 5-bit size and 4 x 15 bits make 65 bits, padded to 9 bytes.
INSTANTIATE_TEST_SUITE_P(
    Examples, BitsEngineWrite,
    ::testing::Values(
        WriteCase{"PendingBitsThenByte",
                  [](TBitsEngine& e) {
                      e.WriteBits(0b10101, 5);
                      // The byte joins the pending bits: 10101 and 10101011 give 10101101 (AD) and
                      // leave 01011 waiting, which the flush pads to 01011000 (58).
                      e.WriteByte(0xAB);
                      EXPECT_EQ(e.BitCount, 5);
                      EXPECT_EQ(e.BitBuffer, 0b01011);
                      e.FlushBits(true);
                  },
                  "AD 58"},
        WriteCase{"ZeroCountWritesNothing",
                  [](TBitsEngine& e) {
                      e.WriteBits(0b101, 3);
                      // A count of 0 must leave the pending 101 alone whatever the value, so only
                      // 10100000 (A0) comes out.
                      e.WriteBits(0x7FFFFFFF, 0);
                      e.FlushBits(true);
                  },
                  "A0"},
        WriteCase{"NegativeInThreeBits",
                  [](TBitsEngine& e) {
                      e.WriteBits(-1, 3);
                      e.FlushBits(true);
                  },
                  "E0"},
        WriteCase{"HighBitsDropped",
                  [](TBitsEngine& e) {
                      // Only the low two bits of 101 are kept, and 01 padded on the right is 40.
                      e.WriteBits(5, 2);
                      e.FlushBits(true);
                  },
                  "40"},
        WriteCase{"WordFlushesPending",
                  [](TBitsEngine& e) {
                      e.WriteBits(0b111, 3);
                      // A word starts on a byte boundary: the pending 111 is padded to E0 first,
                      // then the low byte goes before the high one.
                      e.WriteWord(0x1234);
                  },
                  "E0 34 12"},
        WriteCase{"DWordLittleEndian", [](TBitsEngine& e) { e.WriteDWord(0x11223344); }, "44 33 22 11"},
        WriteCase{"RGBBypassesPendingBits",
                  [](TBitsEngine& e) {
                      e.WriteBits(1, 1);
                      // The colour's three bytes reach the stream while the earlier bit is still
                      // pending, so that bit comes out last, as 80.
                      e.WriteRGB(MakeRGB(1, 2, 3));
                      e.FlushBits(true);
                  },
                  "01 02 03 80"},
        WriteCase{"RGBAOrder", [](TBitsEngine& e) { e.WriteRGBA(MakeRGBA(1, 2, 3, 4)); }, "01 02 03 04"},
        WriteCase{"FlushWithoutWritingDrops",
                  [](TBitsEngine& e) {
                      e.WriteBits(3, 2);
                      e.FlushBits(false);
                      e.WriteByte(7);
                  },
                  "07"},
        WriteCase{"ThirtyTwoBitField",
                  [](TBitsEngine& e) {
                      e.WriteBits(1, 1);
                      // The full width on top of a pending bit makes 33 ones, more than a 32-bit
                      // buffer can hold at once.
                      e.WriteBits(-1, 32);
                      e.FlushBits(true);
                  },
                  "FF FF FF FF 80"},
        WriteCase{"EmptyRect", [](TBitsEngine& e) { e.WriteRect(TSWFRectRec{}); }, "00"},
        WriteCase{"FrameRect550x400", [](TBitsEngine& e) { e.WriteRect(TSWFRectRec{0, 11000, 0, 8000}); },
                  "78 00 05 5F 00 00 0F A0 00"},
        WriteCase{"TRectIsOrdered", [](TBitsEngine& e) { e.WriteRect(TRect{11000, 8000, 0, 0}); },
                  "78 00 05 5F 00 00 0F A0 00"},
        WriteCase{"EmptyMatrix", [](TBitsEngine& e) { e.WriteMatrix(TSWFMatrixRec{}); }, "00"},
        WriteCase{"EmptyColorTransform", [](TBitsEngine& e) { e.WriteColorTransform(TSWFColorTransformRec{}); },
                  "00"},
        WriteCase{"RedMultOnly",
                  [](TBitsEngine& e) {
                      TSWFColorTransformRec t{};
                      t.HasMult = true;
                      // 256 needs 9 bits and a sign, so the size is 10. The bits are 0 (no add), 1
                      // (mult), 1010, then 0100000000 for red and 20 zeros for green and blue: 36
                      // bits, five bytes starting with 69.
                      t.RedMult = 256;
                      e.WriteColorTransform(t);
                  },
                  "69 00 00 00 00"},
        WriteCase{"EmptyStringWithZero", [](TBitsEngine& e) { e.WriteString("", "text", true); }, "00"},
        WriteCase{"EmptyStringWithoutZero", [](TBitsEngine& e) { e.WriteString("", "text", false); }, ""},
        WriteCase{"StringBelowVersion6",
                  [](TBitsEngine& e) {
                      e.SWFVersion = 5;
                      // Below version 6 the UTF-8 text becomes Windows-1252: U+00E9 is E9, the
                      // euro sign is 80, and U+0081, which has no character there, keeps its value
                      // as 81.
                      e.WriteString("\xC3\xA9\xE2\x82\xAC\xC2\x81", "text");
                  },
                  "E9 80 81 00"},
        WriteCase{"StringFromVersion6", [](TBitsEngine& e) { e.WriteString("\xC3\xA9\xE2\x82\xAC", "text"); },
                  "C3 A9 E2 82 AC 00"},
        WriteCase{"BytesThroughPendingBits",
                  [](TBitsEngine& e) {
                      const uint8_t data[] = {0xFF, 0x00};
                      e.WriteBits(0, 4);
                      // The 4 pending bits shift the data by half a byte; with 16 bits of data and
                      // a closing zero byte that makes 28 bits, padded to four bytes.
                      e.WriteBytes(data, 2, true);
                      e.FlushBits(true);
                  },
                  "0F F0 00 00"}),
    [](const auto& info) { return std::string(info.param.name); });

// The packer keeps the engine's contract: for any run of fields (counts 0
// to 40, values of any sign) it writes the bytes the engine writes, the
// last byte padded alike.
TEST(BitPacker, WritesWhatTheEngineWrites) {
    // The fixed seed gives the same fields on every run, so the run number in a failure is enough
    // to find it again.
    std::mt19937 random(7);
    for (int run = 0; run < 200; ++run) {
        MemoryStream stream;
        TBitsEngine engine(stream);
        TEngineBits viaEngine(engine);
        // The packer writes through a bare pointer, so the buffer must hold the longest run: 79
        // fields of 40 bits are 395 bytes.
        std::vector<uint8_t> packed(600);
        TBitPacker packer(packed.data());
        const int fields = static_cast<int>(random() % 80);
        for (int i = 0; i < fields; ++i) {
            const int count = static_cast<int>(random() % 41);
            const auto value = static_cast<int32_t>(random());
            viaEngine.Put(value, count);
            packer.Put(value, count);
        }
        engine.FlushBits(true);
        // Flush returns the end of the packed bytes, which gives the length to compare.
        packed.resize(static_cast<size_t>(packer.Flush() - packed.data()));
        ASSERT_EQ(ToHex(packed), ToHex(stream.Bytes())) << "run " << run;
    }
}

TEST(BitCounts, UnsignedAndSigned) {
    const std::pair<uint32_t, int> unsignedCases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {255, 8}, {256, 9}, {0x7FFFFFFF, 31}, {0x80000000u, 32}};
    for (auto [value, bits] : unsignedCases) EXPECT_EQ(UnsignedBitCount(value), bits) << value;
    // The signed count goes by magnitude plus a sign bit, so -4 takes 4 bits just as 4 does, and
    // INT32_MIN takes 33, one more than its type has.
    const std::pair<int32_t, int> signedCases[] = {{0, 0}, {1, 2}, {-1, 2}, {4, 4}, {-4, 4}, {127, 8}, {-128, 9},
                                                   {INT32_MIN, 33}};
    for (auto [value, bits] : signedCases) EXPECT_EQ(SignedBitCount(value), bits) << value;
}

TEST(BitHelpers, MaxAbsTestBitAndFixed8) {
    EXPECT_EQ(MaxAbs(-7, 3), 7);
    EXPECT_EQ(MaxAbs(1, -2, 3, -9), 9);
    // Bits are numbered from 1 at the low end, so 16 is the top bit of a word.
    EXPECT_TRUE(TestBit(0x0001, 1));
    EXPECT_FALSE(TestBit(0x0001, 2));
    EXPECT_TRUE(TestBit(0x8000, 16));
    EXPECT_EQ(FloatToFixed8(12.0f), 0x0C00);
    // The low byte holds 256ths: 12.5 x 256 = 3200 = 0x0C80.
    EXPECT_EQ(FloatToFixed8(12.5f), 0x0C80);
    EXPECT_FLOAT_EQ(Fixed8ToFloat(0x0C80), 12.5f);
    // The step is odd, so the samples run through every value of the low byte.
    for (int raw = 0; raw < 0x10000; raw += 37) {
        EXPECT_EQ(FloatToFixed8(Fixed8ToFloat(static_cast<uint16_t>(raw))), raw);
    }
    EXPECT_EQ(ColorToRGB(0x00332211), MakeRGB(0x11, 0x22, 0x33));
    EXPECT_EQ(MakeRGBA(1, 2, 3, 4), 0x04030201u);
    // With true the values are scaled by 20 and each axis is put in order: x from 10 and 5 gives
    // 100 to 200, y from 20 and 1 gives 20 to 400.
    EXPECT_EQ(RectToSWFRect(TRect{10, 20, 5, 1}, true), (TSWFRectRec{100, 200, 20, 400}));
}

TEST(BitsEngineRead, SignedAndUnsignedBits) {
    MemoryStream stream(Hex("E0"));
    TBitsEngine engine(stream);
    EXPECT_EQ(engine.ReadSignedBits(4), -2);
    MemoryStream again(Hex("E0"));
    TBitsEngine second(again);
    EXPECT_EQ(second.ReadBits(4), 14u);
    // The stream has a single byte, so a read of no bits that consumed something would leave too
    // few for the next one.
    EXPECT_EQ(second.ReadBits(0), 0u);
    EXPECT_EQ(second.ReadBits(4), 0u);
}

TEST(BitsEngineRead, FixedStringStopsAtZeroButConsumesAll) {
    MemoryStream stream(Hex("41 42 00 43 44 45"));
    TBitsEngine engine(stream);
    EXPECT_EQ(engine.ReadFixedString(5), "AB");
    EXPECT_EQ(stream.Position(), 5u);
}

// Text the file cannot hold is refused with the field's name, never
// written as '?' or cut at a zero byte.
TEST(BitsEngineStrings, RefusedText) {
    const struct {
        const char* name;
        // A std::string built with its length keeps the zero byte inside; a plain literal would
        // end there.
        std::string text;
        uint8_t version;
    } cases[] = {
        {"NoWindows1252Byte", "\xE4\xB8\xAD", 5},
        {"NotUtf8", "caf\xE9", 5},
        {"ZeroInside", std::string("a\0b", 3), 6},
        {"ZeroInsideBelow6", std::string("a\0b", 3), 5},
    };
    for (const auto& c : cases) {
        try {
            Written([&](TBitsEngine& e) { e.WriteString(c.text, "FrameLabel Name"); }, c.version);
            ADD_FAILURE() << c.name << ": written";
        } catch (const ValueError& error) {
            EXPECT_NE(std::string(error.what()).find("FrameLabel Name"), std::string::npos) << error.what();
        }
    }
    // Without its zero the string is measured: a zero byte is data there.
    EXPECT_EQ(ToHex(Written([](TBitsEngine& e) { e.WriteString(std::string("a\0", 2), "text", false); })), "61 00");
}

// Below version 6 every byte of Windows-1252 reads as its character, and
// writes back as the same byte.
TEST(BitsEngineStrings, Windows1252ReadsAsUtf8AndBack) {
    std::vector<uint8_t> bytes;
    // Zero is left out because it ends the string; it is added once, as the terminator.
    for (int b = 1; b < 256; ++b) bytes.push_back(static_cast<uint8_t>(b));
    bytes.push_back(0);
    MemoryStream stream(bytes);
    TBitsEngine reader(stream, 5);
    const std::string text = reader.ReadString();
    EXPECT_EQ(text.substr(0, 3), "\x01\x02\x03");
    EXPECT_NE(text.find("\xE2\x82\xAC"), std::string::npos);  // 80: the euro sign
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { e.WriteString(text, "text"); }, 5)), ToHex(bytes));
    // From version 6 the bytes are kept as they are.
    MemoryStream again(bytes);
    TBitsEngine utf8(again, 6);
    // These bytes are not valid UTF-8, yet the read returns them unchanged, less the terminator.
    EXPECT_EQ(utf8.ReadString(), std::string(bytes.begin(), bytes.end() - 1));
}

TEST(BitsEngineRead, RecordsRoundTrip) {
    const TSWFRectRec rect{-20, 11000, -1, 8000};
    const TSWFMatrixRec matrix = MakeMatrixRec(true, true, 65536, -32768, 100, -200, -1234, 5678);
    TSWFColorTransformRec cx{};
    cx.HasAdd = cx.HasMult = cx.HasAlpha = true;
    cx.RedAdd = -255, cx.GreenAdd = 12, cx.BlueAdd = 0, cx.AlphaAdd = 255;
    cx.RedMult = 256, cx.GreenMult = -256, cx.BlueMult = 128, cx.AlphaMult = 16383;
    MemoryStream stream;
    TBitsEngine writer(stream);
    writer.WriteRect(rect);
    writer.WriteMatrix(matrix);
    writer.WriteColorTransform(cx);
    writer.WriteBits(5, 3);
    writer.FlushBits(true);
    writer.WriteString("label", "text");
    stream.Seek(0);
    TBitsEngine reader(stream);
    const TRect read = reader.ReadRect();
    // ReadRect returns a TRect, so it is turned back without scaling to compare with the record
    // written.
    EXPECT_EQ(RectToSWFRect(read, false), rect);
    EXPECT_EQ(reader.ReadMatrix(), matrix);
    // The stream does not say whether alpha terms are present, so the caller has to.
    EXPECT_EQ(reader.ReadColorTransform(true), cx);
    EXPECT_EQ(reader.ReadBits(3), 5u);
    // Matches the writer's flush: the 3-bit field leaves padding that must be dropped before the
    // string.
    reader.FlushBits(false);
    EXPECT_EQ(reader.ReadString(), "label");
    EXPECT_EQ(stream.Remaining(), 0u);
}

TEST(BitsEngineRead, ColorTransformWithoutAlphaTerms) {
    TSWFColorTransformRec cx{};
    cx.HasAdd = true;
    cx.RedAdd = 1, cx.GreenAdd = 2, cx.BlueAdd = 3, cx.AlphaAdd = 1000;  // alpha not written
    MemoryStream stream;
    TBitsEngine writer(stream);
    // No flush follows, so WriteColorTransform has to put out its own last partial byte: 6 bits
    // and three 3-bit terms, 15 bits in two bytes.
    writer.WriteColorTransform(cx);
    stream.Seek(0);
    TBitsEngine reader(stream);
    const auto read = reader.ReadColorTransform(false);
    EXPECT_EQ(read.RedAdd, 1);
    EXPECT_EQ(read.BlueAdd, 3);
    EXPECT_EQ(read.AlphaAdd, 0);
    EXPECT_EQ(stream.Remaining(), 0u);
}

TEST(BitsEngineRead, ShortReadsThrow) {
    const std::function<void(TBitsEngine&)> reads[] = {
        [](TBitsEngine& e) { e.ReadWord(); },       [](TBitsEngine& e) { e.ReadDWord(); },
        [](TBitsEngine& e) { e.ReadRGB(); },        [](TBitsEngine& e) { e.ReadBits(17); },
        [](TBitsEngine& e) { e.ReadString(); },     [](TBitsEngine& e) { e.ReadFixedString(3); },
        [](TBitsEngine& e) { e.ReadRect(); },       [](TBitsEngine& e) { e.ReadMatrix(); },
    };
    for (const auto& read : reads) {
        MemoryStream stream(Hex("F8"));  // a RECT size of 31 bits, an unended string
        // A new stream and engine for each read, as the one before has consumed input.
        TBitsEngine engine(stream);
        EXPECT_THROW(read(engine), FormatError);
    }
}

}  // namespace
}  // namespace marblewick
