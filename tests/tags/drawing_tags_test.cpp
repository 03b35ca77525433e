#include <gtest/gtest.h>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/tags/bitmap_tags.h>
#include <marblewick/swf/tags/morph_shape_tags.h>
#include <marblewick/swf/tags/place_object.h>
#include <marblewick/swf/tags/shape_tags.h>
#include <marblewick/swf/tags/sprite_tags.h>
#include <marblewick/swf/core/zlib_streams.h>
#include <marblewick/swf/movie/picture_files.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;
using test::Written;

// A shape of one solid fill: fill style 1 selected, one horizontal edge of
// 200 twips, in bounds (0, 0)-(200, 200).
std::unique_ptr<TSWFDefineShape> OneEdgeShape(std::unique_ptr<TSWFDefineShape> shape, TSWFRGBA color) {
    shape->ShapeId = 1;
    shape->ShapeBounds.FromTRect(TRect{0, 0, 200, 200});
    auto fill = std::make_unique<TSWFColorFill>();
    fill->Color.Assign(color);
    shape->FillStyles.push_back(std::move(fill));
    auto change = std::make_unique<TSWFStyleChangeRecord>();
    change->SetFill1Id(1);
    shape->ShapeRecords.push_back(std::move(change));
    shape->ShapeRecords.push_back(std::make_unique<TSWFStraightEdgeRecord>(200, 0));
    return shape;
}

TSWFRGBA Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    TSWFRGBA color(true);
    color.SetRGBA(MakeRGBA(r, g, b, a));
    return color;
}

// The stored zlib stream (no compression) of the four bytes 00 FF 00 00:
// header 78 01, a final stored block of 4 bytes, Adler-32 03010100.
constexpr const char* kStoredPixel = "78 01 01 04 00 FB FF 00 FF 00 00 03 01 01 00";

std::unique_ptr<TSWFDefineBitsLossless> OnePixel() {
    auto tag = std::make_unique<TSWFDefineBitsLossless>();
    tag->CharacterID = 1;
    tag->BitmapFormat = bitmapRGB32;
    tag->BitmapWidth = 1;
    tag->BitmapHeight = 1;
    tag->ZlibBitmapData = Hex(kStoredPixel);
    return tag;
}

struct DrawingTagCase {
    const char* name;
    std::function<std::unique_ptr<TSWFObject>()> make;
    const char* record;
    uint8_t version;
};

void PrintTo(const DrawingTagCase& c, std::ostream* os) { *os << c.name; }

class DrawingTagTest : public ::testing::TestWithParam<DrawingTagCase> {};

TEST_P(DrawingTagTest, WritesReadsAndWritesAgain) {
    const auto& c = GetParam();
    auto tag = c.make();
    test::CheckRecordRoundTrip(*tag, c.record, c.version);
}

// The records by hand from the field layouts: ID; RECT (5-bit width 9, then
// 0, 200, 0, 200); fill count and style; line count; fill and line index
// widths (1, 0); a style change (fill 1 = 1), an edge (width 9, x only), an
// end record.
INSTANTIATE_TEST_SUITE_P(
    Examples, DrawingTagTest,
    ::testing::Values(
        DrawingTagCase{"DefineShapeSolidRGB",
                       [] { return OneEdgeShape(std::make_unique<TSWFDefineShape>(), Rgba(255, 0, 0, 255)); },
                       "93 00  01 00  48 01 90 00 64 00  01 00 FF 00 00  00  10  13 B8 C8 00", 1},
        DrawingTagCase{"DefineShape2SolidRGB",
                       [] { return OneEdgeShape(std::make_unique<TSWFDefineShape2>(), Rgba(255, 0, 0, 255)); },
                       "93 05  01 00  48 01 90 00 64 00  01 00 FF 00 00  00  10  13 B8 C8 00", 2},
        DrawingTagCase{"DefineShape3SolidRGBA",
                       [] { return OneEdgeShape(std::make_unique<TSWFDefineShape3>(), Rgba(255, 0, 0, 0x80)); },
                       "14 08  01 00  48 01 90 00 64 00  01 00 FF 00 00 80  00  10  13 B8 C8 00", 3},
        DrawingTagCase{"DefineBitsLosslessAlwaysLongHeader", [] { return OnePixel(); },
                       "3F 05 16 00 00 00  01 00  05  01 00  01 00  78 01 01 04 00 FB FF 00 FF 00 00 03 01 01 00", 2},
        // Colour-mapped with alpha: one RGBA colour, then one index in a row
        // padded to 4 bytes, in a stored zlib stream (Adler-32 0A800180).
        DrawingTagCase{"DefineBitsLossless2ColorMapped",
                       [] {
                           auto tag = std::make_unique<TSWFDefineBitsLossless2>();
                           tag->CharacterID = 2;
                           tag->BitmapFormat = bitmapColorMapped;
                           tag->BitmapWidth = 1;
                           tag->BitmapHeight = 1;
                           tag->BitmapColorTableSize = 0;
                           tag->ZlibBitmapData = Hex("78 01 01 08 00 F7 FF  FF 00 00 80  00 00 00 00  0A 80 01 80");
                           return tag;
                       },
                       "3F 09 1B 00 00 00  02 00  03  01 00  01 00  00  "
                       "78 01 01 08 00 F7 FF FF 00 00 80 00 00 00 00 0A 80 01 80",
                       3},
        DrawingTagCase{"DefineBitsJPEG2",
                       [] {
                           auto tag = std::make_unique<TSWFDefineBitsJPEG2>();
                           tag->CharacterID = 5;
                           tag->ImageData = Hex("FF D8 FF D9");
                           return tag;
                       },
                       "46 05  05 00  FF D8 FF D9", 2},
        DrawingTagCase{"DefineSpriteOneFrame",
                       [] {
                           auto tag = std::make_unique<TSWFDefineSprite>();
                           tag->SpriteID = 3;
                           tag->FrameCount = 1;
                           tag->ControlTags.push_back(CreateTagByCode(tagShowFrame));
                           return tag;
                       },
                       "C8 09  03 00  01 00  40 00  00 00", 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Style counts: one byte up to 254; 255 is one byte in DefineShape and the
// extended form (FF then a 16-bit count) in DefineShape2; DefineShape cannot
// state more.
TEST(ShapeStyleCounts, ExtendedOnlyFromDefineShape2) {
    struct Case {
        std::function<std::unique_ptr<TSWFDefineShape>()> make;
        size_t fills;
        const char* countBytes;
    };
    const Case cases[] = {
        {[] { return std::make_unique<TSWFDefineShape>(); }, 254, "FE"},
        {[] { return std::make_unique<TSWFDefineShape>(); }, 255, "FF"},
        {[] { return std::make_unique<TSWFDefineShape2>(); }, 255, "FF FF 00"},
        {[] { return std::make_unique<TSWFDefineShape2>(); }, 300, "FF 2C 01"},
    };
    for (const auto& c : cases) {
        auto shape = c.make();
        for (size_t i = 0; i < c.fills; ++i) shape->FillStyles.push_back(std::make_unique<TSWFColorFill>());
        const auto body = Written([&](TBitsEngine& e) { shape->WriteBody(e); });
        // ID (2 bytes) and an empty RECT (1 byte) come first.
        const std::vector<uint8_t> count(body.begin() + 3, body.begin() + 3 + Hex(c.countBytes).size());
        EXPECT_EQ(ToHex(count), ToHex(Hex(c.countBytes))) << c.fills;
        auto read = c.make();
        ReadTagBody(*read, body);
        EXPECT_EQ(read->FillStyles.size(), c.fills);
    }
    auto tooMany = std::make_unique<TSWFDefineShape>();
    for (int i = 0; i < 256; ++i) tooMany->FillStyles.push_back(std::make_unique<TSWFColorFill>());
    EXPECT_THROW(Written([&](TBitsEngine& e) { tooMany->WriteBody(e); }), ValueError);
}

TEST(ShapeTags, NonSmoothedBitmapFillsNeedVersion8) {
    for (uint8_t type : {fillRepeatingBitmap, fillClippedBitmap, fillNonSmoothedRepeatingBitmap,
                         fillNonSmoothedClippedBitmap}) {
        TSWFDefineShape shape;
        shape.FillStyles.push_back(CreateFillStyle(type));
        EXPECT_EQ(shape.RequiredVersion(), type >= fillNonSmoothedRepeatingBitmap ? 8 : 1) << int(type);
    }
}

// New styles in a record widen the index fields of the records after it.
TEST(ShapeTags, NewStylesChangeTheIndexWidthsThatFollow) {
    TSWFDefineShape2 shape;
    shape.FillStyles.push_back(std::make_unique<TSWFColorFill>());
    auto styles = std::make_unique<TSWFStyleChangeRecord>();
    for (int i = 0; i < 5; ++i) styles->GetFillStyles().push_back(std::make_unique<TSWFColorFill>());
    shape.ShapeRecords.push_back(std::move(styles));
    auto select = std::make_unique<TSWFStyleChangeRecord>();
    select->SetFill0Id(5);
    shape.ShapeRecords.push_back(std::move(select));
    shape.ShapeRecords.push_back(std::make_unique<TSWFStraightEdgeRecord>(0, 40));
    const auto body = Written([&](TBitsEngine& e) { shape.WriteBody(e); });
    TSWFDefineShape2 read;
    ReadTagBody(read, body);
    ASSERT_EQ(read.ShapeRecords.size(), 4u);
    const auto& selected = dynamic_cast<const TSWFStyleChangeRecord&>(*read.ShapeRecords[1]);
    EXPECT_EQ(selected.Fill0Id, 5);
    EXPECT_EQ(selected.FillBits, 3);
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { read.WriteBody(e); })), ToHex(body));
}

// A move's coordinates take at most 31 bits: -2^30 fits exactly, 2^30 not.
TEST(ShapeTags, MovesUseTheWholeWidthTheirFieldStates) {
    for (const int32_t x : {-(1 << 30), (1 << 30) - 1, 1 << 30}) {
        TSWFDefineShape shape;
        auto move = std::make_unique<TSWFStyleChangeRecord>();
        move->StateMoveTo = true;
        move->DeltaX = x;
        shape.ShapeRecords.push_back(std::move(move));
        if (x == 1 << 30) {
            EXPECT_THROW(Written([&](TBitsEngine& e) { shape.WriteBody(e); }), ValueError);
            continue;
        }
        const auto body = Written([&](TBitsEngine& e) { shape.WriteBody(e); });
        TSWFDefineShape read;
        ReadTagBody(read, body);
        ASSERT_FALSE(read.ShapeRecords.empty());
        EXPECT_EQ(dynamic_cast<const TSWFStyleChangeRecord&>(*read.ShapeRecords[0]).DeltaX, x);
    }
}

TEST(ShapeTags, MalformedBodiesThrow) {
    const auto good = Written([](TBitsEngine& e) {
        OneEdgeShape(std::make_unique<TSWFDefineShape>(), Rgba(1, 2, 3, 255))->WriteBody(e);
    });
    for (size_t cut = 0; cut < good.size(); ++cut) {
        TSWFDefineShape shape;
        EXPECT_THROW(ReadTagBody(shape, std::span(good).first(cut)), FormatError) << cut;
    }
    // Fill style 1 selected where the shape has none (index widths 1 and 0).
    TSWFDefineShape stray;
    try {
        ReadTagBody(stray, Hex("01 00  00  00 00  10  12 00"));
        ADD_FAILURE() << "read";
    } catch (const FormatError& error) {
        EXPECT_NE(std::string(error.what()).find("selects fill style 1 of 0"), std::string::npos) << error.what();
    }
    auto unwritable = OneEdgeShape(std::make_unique<TSWFDefineShape>(), Rgba(1, 2, 3, 255));
    unwritable->FillStyles.clear();
    EXPECT_THROW(Written([&](TBitsEngine& e) { unwritable->WriteBody(e); }), ValueError);
    // Fill style type 0x20 is not one the format defines.
    TSWFDefineShape shape;
    EXPECT_THROW(ReadTagBody(shape, Hex("01 00  00  01 20")), FormatError);
}

TEST(BitmapTags, DataMustInflateToExactlyTheBitmapSize) {
    struct Case {
        const char* name;
        uint8_t format;
        uint16_t width, height;
        std::string data;  // hex of the zlib stream
        bool good;
        bool writerRefuses;  // without inflating anything
    };
    // 1x1 in format 5 needs 4 bytes; colour-mapped 1x1 with two RGB colours
    // needs 6 + 4 (one index, row padded to 4).
    const Case cases[] = {
        {"exact", bitmapRGB32, 1, 1, kStoredPixel, true, false},
        {"short", bitmapRGB32, 2, 1, kStoredPixel, false, false},
        {"long", bitmapRGB32, 1, 1, "78 01 01 05 00 FA FF 00 FF 00 00 00 04 01 01 00", false, false},
        {"corrupt", bitmapRGB32, 1, 1, "78 01 07 04 00 FB FF 00 FF 00 00 03 01 01 00", false, false},
        {"cut", bitmapRGB32, 1, 1, "78 01 01 04 00 FB FF 00 FF", false, false},
        {"empty", bitmapRGB32, 1, 1, "", false, true},
        {"huge for its data", bitmapRGB32, 65535, 65535, kStoredPixel, false, true},
        {"unknown format", 7, 1, 1, kStoredPixel, false, true},
    };
    for (const auto& c : cases) {
        TSWFDefineBitsLossless tag;
        tag.CharacterID = 1;
        tag.BitmapFormat = c.format;
        tag.BitmapWidth = c.width;
        tag.BitmapHeight = c.height;
        tag.ZlibBitmapData = Hex(c.data);
        // The body as another writer might store it.
        auto body = Hex("01 00");
        body.push_back(c.format);
        for (const uint16_t side : {c.width, c.height}) {
            body.push_back(static_cast<uint8_t>(side));
            body.push_back(static_cast<uint8_t>(side >> 8));
        }
        body.insert(body.end(), tag.ZlibBitmapData.begin(), tag.ZlibBitmapData.end());
        TSWFDefineBitsLossless read;
        if (c.good) {
            EXPECT_NO_THROW(ReadTagBody(read, body)) << c.name;
            EXPECT_EQ(Written([&](TBitsEngine& e) { tag.WriteBody(e); }), body) << c.name;
        } else {
            EXPECT_THROW(ReadTagBody(read, body), FormatError) << c.name;
        }
    }
    // What the writer can tell without inflating it does not write.
    for (const auto& c : cases) {
        if (!c.writerRefuses) continue;
        TSWFDefineBitsLossless tag;
        tag.BitmapFormat = c.format;
        tag.BitmapWidth = c.width;
        tag.BitmapHeight = c.height;
        tag.ZlibBitmapData = Hex(c.data);
        EXPECT_THROW(Written([&](TBitsEngine& e) { tag.WriteBody(e); }), ValueError) << c.name;
    }
    // More pixels than a player draws are refused before the data is looked
    // at, however much of it there is.
    TSWFDefineBitsLossless huge;
    huge.BitmapWidth = 4097;
    huge.BitmapHeight = 4097;
    huge.ZlibBitmapData.assign(70000, 0);
    ASSERT_TRUE(huge.DataSizeProblem());
    EXPECT_NE(huge.DataSizeProblem()->find("16785409 pixels"), std::string::npos) << *huge.DataSizeProblem();
    // The 15-bit form exists only without alpha.
    TSWFDefineBitsLossless2 withAlpha;
    EXPECT_THROW(ReadTagBody(withAlpha, Hex("01 00 04 01 00 01 00")), FormatError);
}

TEST(BitmapTags, ColorMappedSizeCountsTheTableAndRowPadding) {
    TSWFDefineBitsLossless opaque;
    opaque.BitmapFormat = bitmapColorMapped;
    opaque.BitmapColorTableSize = 1;  // two colours
    opaque.BitmapWidth = 5;
    opaque.BitmapHeight = 3;
    EXPECT_EQ(opaque.InflatedSize(), 2u * 3 + 8u * 3);
    EXPECT_EQ(opaque.ColorCount(), 2);
    TSWFDefineBitsLossless2 alpha;
    alpha.BitmapFormat = bitmapColorMapped;
    alpha.BitmapColorTableSize = 255;
    alpha.BitmapWidth = 4;
    alpha.BitmapHeight = 2;
    EXPECT_EQ(alpha.InflatedSize(), 256u * 4 + 4u * 2);
}

TEST(BitmapTags, JpegFrameSizeFromTheFrameHeader) {
    // SOI, an APP0 segment of 4 bytes, SOF0: precision 8, height 48, width
    // 64, 3 components.
    const std::string frame = "FF C0 00 11 08 00 30 00 40 03 01 22 00 02 11 01 03 11 01";
    const std::string stream = "FF D8 FF E0 00 04 00 00 " + frame + " FF D9";
    for (const auto& text : {stream, "FF D9 FF D8 " + stream}) {
        const auto size = FindJpegFrameSize(Hex(text));
        ASSERT_TRUE(size) << text;
        EXPECT_EQ(size->Width, 64);
        EXPECT_EQ(size->Height, 48);
        EXPECT_EQ(size->Components, 3);
    }
    for (const std::string text : {"", "FF D8", "FF D8 FF E0 00 40", "FF D8 FF DA 00 04 00 00", "00 11 22 33",
                                    "FF D8 FF C0 00 11 08 00"}) {
        EXPECT_FALSE(FindJpegFrameSize(Hex(text))) << text;
    }
}

std::vector<uint8_t> SpriteBody(const std::string& controlRecords, uint16_t frames = 1) {
    return Hex("07 00 " + ToHex({static_cast<uint8_t>(frames), static_cast<uint8_t>(frames >> 8)}) + " " +
               controlRecords);
}

TEST(SpriteTag, ReadsControlTagsAndKeepsUnknownOnesRaw) {
    // PlaceObject2 (character 2 at depth 1), tag 3 (a code the format does
    // not define: kept raw), ShowFrame, End.
    const auto body = SpriteBody("85 06 02 01 00 02 00  C2 00 01 00  40 00  00 00", 2);
    TSWFDefineSprite sprite;
    EXPECT_EQ(ReadTagBody(sprite, body), body.size());
    EXPECT_EQ(sprite.SpriteID, 7);
    EXPECT_EQ(sprite.FrameCount, 2);  // as stored, though one frame is shown
    EXPECT_EQ(sprite.ShownFrames(), 1);
    ASSERT_EQ(sprite.ControlTags.size(), 3u);
    const auto* place = dynamic_cast<const TSWFPlaceObject2*>(sprite.ControlTags[0].get());
    ASSERT_TRUE(place);
    EXPECT_EQ(place->CharacterID, 2);
    const auto* raw = dynamic_cast<const TSWFRawTag*>(sprite.ControlTags[1].get());
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->TagID, 3);
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { sprite.WriteBody(e); })), ToHex(body));
}

TEST(SpriteTag, MalformedBodiesThrowNamingTheTag) {
    struct Case {
        const char* name;
        std::string records;
        const char* message;
    };
    const Case cases[] = {
        {"sprite in a sprite", "C8 09 03 00 01 00 40 00 00 00  00 00", "DefineSprite"},
        {"definition in a sprite", "93 00 01 00 48 01 90 00 64 00 01 00 FF 00 00 00 10 13 B8 C8 00", "DefineShape"},
        {"record past the end", "85 06 02 01", "runs past"},
        {"header cut short", "40", ""},
        {"malformed control tag", "82 06 02 01", "PlaceObject2"},
    };
    for (const auto& c : cases) {
        TSWFDefineSprite sprite;
        try {
            ReadTagBody(sprite, SpriteBody(c.records));
            ADD_FAILURE() << c.name << ": read";
        } catch (const FormatError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.name << ": " << error.what();
        }
    }
}

TEST(SpriteTag, WithoutAnEndTagTheBodyEndsTheSprite) {
    TSWFDefineSprite sprite;
    const auto body = SpriteBody("40 00 40 00");
    EXPECT_EQ(ReadTagBody(sprite, body), body.size());
    EXPECT_EQ(sprite.ShownFrames(), 2);
}

// DefineShape4: a square-capped, miter-joined, horizontally unscaled red
// line from (0, 50) to (100, 50), with its edge bounds and stroke flags.
std::unique_ptr<TSWFDefineShape4> CappedLine() {
    auto tag = std::make_unique<TSWFDefineShape4>();
    tag->ShapeId = 1;
    tag->ShapeBounds.FromTRect(TRect{0, 0, 100, 100});
    tag->EdgeBounds.FromTRect(TRect{0, 0, 100, 100});
    tag->UsesNonScalingStrokes = true;
    auto line = std::make_unique<TSWFLineStyle>();
    line->Width = 20;
    line->StartCapStyle = capSquare;
    line->JoinStyle = joinMiter;
    line->NoHScaleFlag = true;
    line->EndCapStyle = capNone;
    line->Color.SetRGBA(MakeRGBA(255, 0, 0, 255));
    tag->LineStyles.push_back(std::move(line));
    auto move = std::make_unique<TSWFStyleChangeRecord>();
    move->StateMoveTo = true;
    move->DeltaY = 50;
    move->SetLineId(1);
    tag->ShapeRecords.push_back(std::move(move));
    tag->ShapeRecords.push_back(std::make_unique<TSWFStraightEdgeRecord>(100, 0));
    return tag;
}

// A focal radial gradient, reflected and interpolated in linear RGB, with
// its focus half way to the right.
std::unique_ptr<TSWFDefineShape4> FocalFill() {
    auto tag = std::make_unique<TSWFDefineShape4>();
    tag->ShapeId = 2;
    auto fill = std::make_unique<TSWFGradientFill>();
    fill->FillStyleType = fillFocalRadialGradient;
    fill->SpreadMode = 1;
    fill->InterpolationMode = 1;
    fill->GradientCount = 2;
    fill->SetRatio(1, 0);
    fill->GetGradientColor(1).SetRGBA(MakeRGBA(255, 0, 0, 255));
    fill->SetRatio(2, 255);
    fill->GetGradientColor(2).SetRGBA(MakeRGBA(0, 0, 255, 255));
    fill->FocalPoint = 0x80;
    tag->FillStyles.push_back(std::move(fill));
    return tag;
}

TEST(DefineShape4, LineStyle2AndFocalGradientsAsWorkedOut) {
    // Bounds and edge bounds 0..100 in 8 bits; flags 0x02; no fills; one
    // LINESTYLE2: width 20, 0xA4 (square start, miter, no horizontal
    // scaling), 0x01 (no end cap), miter limit 3.0, red. Records: a move to
    // (0, 50) selecting line 1, an edge of 100 across, the end.
    auto line = CappedLine();
    test::CheckRecordRoundTrip(*line,
                               "E0 14 01 00 40 03 20 03 20 40 03 20 03 20 02 00 01 14 00 A4 01 00 03 FF 00 00 FF 01 "
                               "24 E0 19 76 19 00",
                               8);
    // One fill: type 0x13, identity matrix, 0x52 (reflect, linear RGB, two
    // entries), the entries, focal point 0.5; no lines; only the end record.
    auto focal = FocalFill();
    test::CheckRecordRoundTrip(*focal, "D8 14 02 00 00 00 00 01 13 00 52 00 FF 00 00 FF FF 00 00 FF FF 80 00 00 10 00", 8);
}

TEST(DefineShape4, EarlierShapesRefuseTheSecondLineForm) {
    auto shape4 = CappedLine();
    TSWFDefineShape3 shape3;
    CopyStyleArrays(shape4->FillStyles, shape4->LineStyles, shape3.FillStyles, shape3.LineStyles);
    CopyShapeRecords(shape4->ShapeRecords, shape3.ShapeRecords);
    EXPECT_THROW(Written([&](TBitsEngine& e) { shape3.WriteTag(e); }), ValueError);
    shape4->LineStyles[0]->JoinStyle = 3;
    EXPECT_THROW(Written([&](TBitsEngine& e) { shape4->WriteTag(e); }), ValueError);
}

// The JPEG tags as stored: DefineBits and JPEGTables are their bytes;
// DefineBitsJPEG3 states where its alpha starts.
TEST(JpegTags, WrittenAsWorkedOut) {
    TSWFDefineBits bits;
    bits.CharacterID = 1;
    bits.JPEGData = Hex("FF D8 FF D9");
    test::CheckRecordRoundTrip(bits, "86 01 01 00 FF D8 FF D9", 1);
    TSWFJPEGTables tables;
    tables.JPEGData = Hex("FF D8 FF D9");
    test::CheckRecordRoundTrip(tables, "04 02 FF D8 FF D9", 1);
    // Data that is not JPEG (PNG and GIF may stand here) has its alpha unchecked.
    TSWFDefineBitsJPEG3 jpeg3;
    jpeg3.CharacterID = 1;
    jpeg3.ImageData = Hex("00 01 02");
    jpeg3.BitmapAlphaData = Hex("AA BB");
    test::CheckRecordRoundTrip(jpeg3, "CB 08 01 00 03 00 00 00 00 01 02 AA BB", 3);
}

// A 2 x 2 JPEG takes exactly four bytes of alpha.
TEST(JpegTags, AlphaMustInflateToOneBytePerPixel) {
    const std::vector<uint8_t> pixels(2 * 2 * 4, 200);
    const std::vector<uint8_t> jpeg = EncodeJpeg(2, 2, pixels, 90);
    auto body = [&](const std::vector<uint8_t>& alpha) {
        std::vector<uint8_t> b = {1, 0};
        const auto offset = static_cast<uint32_t>(jpeg.size());
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(offset >> (8 * i)));
        b.insert(b.end(), jpeg.begin(), jpeg.end());
        MemoryStream compressed;
        DeflateWhole(alpha, compressed);
        const auto z = compressed.Bytes();
        b.insert(b.end(), z.begin(), z.end());
        return b;
    };
    TSWFDefineBitsJPEG3 tag;
    const auto four = body({0, 64, 128, 255});
    EXPECT_EQ(ReadTagBody(tag, four), four.size());
    EXPECT_FALSE(tag.AlphaProblem());
    for (const std::vector<uint8_t>& wrong : {std::vector<uint8_t>{1, 2, 3}, std::vector<uint8_t>{1, 2, 3, 4, 5}}) {
        const auto bad = body(wrong);
        EXPECT_THROW(ReadTagBody(tag, bad), FormatError) << wrong.size();
    }
    const auto pastTheEnd = Hex("01 00 FF 00 00 00 FF D8");
    EXPECT_THROW(ReadTagBody(tag, pastTheEnd), FormatError);
    tag.BitmapAlphaData = Hex("78 9C 03 00 00 00 00 01");  // inflates to nothing
    EXPECT_THROW(Written([&](TBitsEngine& e) { tag.WriteTag(e); }), ValueError);
}

// A morph from a red edge of 10 twips to a blue one of 20: one solid fill
// of start and end colours, the start edges selecting it, the end edges
// only the edge; Offset leads past the styles and start edges.
std::unique_ptr<TSWFDefineMorphShape> RedToBlue() {
    auto tag = std::make_unique<TSWFDefineMorphShape>();
    tag->CharacterID = 1;
    TSWFMorphFillStyle fill;
    fill.StartColor = MakeRGBA(255, 0, 0, 255);
    fill.EndColor = MakeRGBA(0, 0, 255, 255);
    tag->MorphFillStyles.push_back(fill);
    auto select = std::make_unique<TSWFStyleChangeRecord>();
    select->SetFill1Id(1);
    tag->StartEdges.push_back(std::move(select));
    tag->StartEdges.push_back(std::make_unique<TSWFStraightEdgeRecord>(10, 0));
    tag->EndEdges.push_back(std::make_unique<TSWFStraightEdgeRecord>(20, 0));
    return tag;
}

TEST(MorphShape, WrittenAsWorkedOut) {
    auto tag = RedToBlue();
    test::CheckRecordRoundTrip(*tag,
                               "9C 0B 01 00 00 00 10 00 00 00 01 00 FF 00 00 FF 00 00 FF FF 00 10 13 98 A0 00 00 D0 50 00",
                               3);
}

TEST(MorphShape, WriterRefusesEdgesThatDoNotPair) {
    auto curved = RedToBlue();
    curved->EndEdges[0] = std::make_unique<TSWFCurvedEdgeRecord>();
    EXPECT_NE(curved->EdgeProblem().find("a straight edge at the start and a curved edge at the end"), std::string::npos);
    EXPECT_THROW(Written([&](TBitsEngine& e) { curved->WriteTag(e); }), ValueError);
    auto more = RedToBlue();
    more->EndEdges.push_back(std::make_unique<TSWFStraightEdgeRecord>(0, 5));
    EXPECT_THROW(Written([&](TBitsEngine& e) { more->WriteTag(e); }), ValueError);
    auto styled = RedToBlue();
    auto change = std::make_unique<TSWFStyleChangeRecord>();
    change->SetFill0Id(1);
    styled->EndEdges.insert(styled->EndEdges.begin(), std::move(change));
    EXPECT_THROW(Written([&](TBitsEngine& e) { styled->WriteTag(e); }), ValueError);
}

TEST(MorphShape, ReaderRefusesAnOffsetThatMissesTheEndEdges) {
    const auto good = Written([](TBitsEngine& e) { RedToBlue()->WriteTag(e); });
    std::vector<uint8_t> body(good.begin() + 2, good.end());
    TSWFDefineMorphShape tag;
    EXPECT_EQ(ReadTagBody(tag, body), body.size());
    body[4] = 0x11;  // Offset one byte too far
    EXPECT_THROW(ReadTagBody(tag, body), FormatError);
}

}  // namespace
}  // namespace marblewick
