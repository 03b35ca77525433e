/*
 * Checks what shapes, images and sprites become when they are written as SWF tags: their bounds,
 * the tag and version they ask for, and the bytes stored. A test builds an object through its
 * drawing or pixel calls, then looks at its fields, takes the tag from MakeTag, or writes it and
 * reads it back with test::ReadBack. Shapes add a style first and select it by index before
 * drawing the edges that use it. Image tests inflate the tag's data again to compare single
 * pixels. Each test makes its own objects, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/actions/simple_actions.h>
#include <marblewick/swf/core/zlib_streams.h>
#include <marblewick/swf/movie/flash_action_script.h>
#include <marblewick/swf/movie/flash_image.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/movie/flash_shape.h>
#include <marblewick/swf/movie/flash_sprite.h>
#include <marblewick/swf/movie/place_object.h>
#include <marblewick/swf/tags/bitmap_tags.h>
#include <marblewick/swf/tags/place_object.h>
#include <marblewick/swf/tags/shape_tags.h>
#include <marblewick/swf/tags/sprite_tags.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;

// Takes the four sides as absolute positions, unlike Rectangle, which takes a corner and a size.
// Each side is compared on its own, so a failure shows which one is off.
void ExpectBounds(const TRect& box, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    EXPECT_EQ(box.Left, left);
    EXPECT_EQ(box.Top, top);
    EXPECT_EQ(box.Right, right);
    EXPECT_EQ(box.Bottom, bottom);
}

TEST(FlashShape, BoundsHoldCurvesAndLineWidths) {
    TFlashShape curve;
    // From (0, 0) through control (100, 200) to (200, 0): the curve peaks at
    // y = 100, halfway to its control point.
    curve.Edges().MoveTo(0, 0);
    // The control point comes first, then the end point. Halfway along, y is 2 * 0.5 * 0.5 * 200 =
    // 100; a box drawn around the control point would give 200.
    curve.Edges().CurveTo(100, 200, 200, 0);
    ExpectBounds(curve.Bounds(), 0, 0, 200, 100);

    // An ellipse's extremes are anchors of its curves; a 40-twip line adds
    // 20 all round.
    TFlashShape ellipse;
    ellipse.SetLineStyle(ellipse.AddLineStyle(40, MakeColor(0, 0, 0)));
    ellipse.Ellipse(1000, 500, 300, 200);
    // The centre is (1000, 500) and the radii are 300 and 200. On the left 1000 - 300 - 20 = 680,
    // at the bottom 500 + 200 + 20 = 720.
    ExpectBounds(ellipse.Bounds(), 680, 280, 1320, 720);

    // Only the edges drawn while a line is selected widen the bounds.
    TFlashShape mixed;
    // Adding a line style does not select it, so the rectangle below is drawn without a line.
    const uint16_t line = mixed.AddLineStyle(100, MakeColor(0, 0, 0));
    mixed.Rectangle(0, 0, 100, 100);
    mixed.SetLineStyle(line);
    mixed.Edges().MoveTo(500, 500);
    mixed.Edges().LineTo(600, 500);
    // Half of the 100-twip line adds 50 to the far end: 600 + 50 and 500 + 50. Left and top stay
    // 0; they would be -50 if the width counted for the rectangle too.
    ExpectBounds(mixed.Bounds(), 0, 0, 650, 550);
}

TEST(FlashShape, PixelUnitsScaleCoordinatesWidthsAndGradients) {
    TFlashMovie movie(0, 0, 2000, 2000, 12);
    movie.SetPixelUnits(true);
    TFlashShape* shape = movie.AddShape();
    const uint16_t fill = shape->AddLinearGradient({{0, MakeColor(0, 0, 0)}, {255, MakeColor(255, 255, 255)}}, 1, 2, 3, 4);
    shape->SetFill(fill);
    shape->SetLineStyle(shape->AddLineStyle(2, MakeColor(0, 0, 0)));
    shape->Rectangle(1, 2, 3, 4);
    // One pixel is 20 twips. The rectangle runs from (1, 2) to (4, 6) pixels, that is (20, 40) to
    // (80, 120) twips, and the 2-pixel line is 40 twips wide, so half of it adds 20 on each side.
    ExpectBounds(shape->Bounds(), 20 - 20, 40 - 20, 80 + 20, 120 + 20);
    EXPECT_EQ(shape->LineStyles[0]->Width, 40);
    const auto& gradient = dynamic_cast<const TSWFGradientFill&>(*shape->FillStyles[0]);
    EXPECT_EQ(gradient.GradientMatrix.ScaleX, 60 * 2);  // 60 twips over the 32768-twip square, in 16.16
    // The gradient square is centred on the origin, so the translation is the middle of the box:
    // 20 + 30 across and 40 + 40 down, in twips.
    EXPECT_EQ(gradient.GradientMatrix.TranslateX, 20 + 30);
    EXPECT_EQ(gradient.GradientMatrix.TranslateY, 40 + 40);
}

TEST(FlashShape, TagFollowsWhatTheShapeUses) {
    // The tag and the version are stated apart because one does not settle the other: the plain
    // bitmap fill keeps DefineShape and still needs version 8.
    struct Case {
        const char* name;
        std::function<void(TFlashShape&)> build;
        uint16_t tag;
        uint8_t version;
    };
    // The bitmap cases capture this image by reference, so it has to outlive the loop that runs
    // them.
    TFlashImage picture;
    picture.SetPixels(1, 1, {1, 2, 3, 255});
    const Case cases[] = {
        {"opaque", [](TFlashShape& s) { s.AddSolidFill(MakeColor(1, 2, 3)); }, tagDefineShape, 1},
        {"alpha fill", [](TFlashShape& s) { s.AddSolidFill(MakeColor(1, 2, 3, 4)); }, tagDefineShape3, 3},
        {"alpha line", [](TFlashShape& s) { s.AddLineStyle(20, MakeColor(1, 2, 3, 200)); }, tagDefineShape3, 3},
        {"alpha gradient stop",
         [](TFlashShape& s) { s.AddRadialGradient({{0, MakeColor(0, 0, 0)}, {9, MakeColor(0, 0, 0, 0)}}, 0, 0, 9, 9); },
         tagDefineShape3, 3},
        {"256 fills",
         [](TFlashShape& s) {
             // The fill count of DefineShape is a single byte, so 255 is its limit; DefineShape2
             // can hold a longer count.
             for (int i = 0; i < 256; ++i) s.AddSolidFill(MakeColor(0, 0, 0));
         },
         tagDefineShape2, 2},
        {"smoothed bitmap", [&](TFlashShape& s) { s.AddBitmapFill(picture, 0, 0, fillClippedBitmap); }, tagDefineShape,
         1},
        {"plain bitmap", [&](TFlashShape& s) { s.AddBitmapFill(picture, 0, 0, fillNonSmoothedClippedBitmap); },
         tagDefineShape, 8},
    };
    for (const auto& c : cases) {
        TFlashShape shape;
        c.build(shape);
        // The alpha line case adds no fill, so there is no style 1 to select. Its line is never
        // selected either, and the shape still becomes a DefineShape3: what is in the style tables
        // decides, not what the edges use.
        if (!shape.FillStyles.empty()) shape.SetFill(1);
        shape.Rectangle(0, 0, 100, 100);
        EXPECT_EQ(shape.MakeTag()->TagID, c.tag) << c.name;
        EXPECT_EQ(shape.RequiredVersion(), c.version) << c.name;
        auto read = test::ReadBack(shape);
        // Ends the test if nothing could be read back, since read is dereferenced next.
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(read->TagID, c.tag) << c.name;
    }
}

// A colour stated with MakeRGBA goes everywhere a colour does, as the
// channels it names: fills, lines, gradient stops and the background.
TEST(FlashShape, ColoursFromMakeRGBA) {
    // Draws the rectangle into the shape it is given before writing it, so a second call on the
    // same shape would write more edges. It is called once for each shape.
    const auto written = [](TFlashShape& shape) {
        shape.Rectangle(0, 0, 100, 100);
        MemoryStream out;
        TBitsEngine engine(out);
        shape.WriteTag(engine);
        return ToHex(out.Bytes());
    };
    TFlashShape byValue, byChannels;
    byValue.SetFill(byValue.AddSolidFill(MakeRGBA(0x1F, 0x4E, 0x79, 0xC0)));
    byValue.SetLineStyle(byValue.AddLineStyle(20, MakeRGBA(1, 2, 3, 0xFF)));
    // The gradient is never selected, but it is part of the style table and so of the bytes
    // compared.
    byValue.AddLinearGradient({{0, MakeRGBA(0x87, 0xCE, 0xEB, 0xFF)}, {255, MakeRGBA(0xFF, 0xFF, 0xFF, 0xFF)}}, 0, 0, 10, 10);
    byChannels.SetFill(byChannels.AddSolidFill(MakeColor(0x1F, 0x4E, 0x79, 0xC0)));
    byChannels.SetLineStyle(byChannels.AddLineStyle(20, MakeColor(1, 2, 3)));
    byChannels.AddLinearGradient({{0, MakeColor(0x87, 0xCE, 0xEB)}, {255, MakeColor(0xFF, 0xFF, 0xFF)}}, 0, 0, 10, 10);
    const std::string bytes = written(byValue);
    EXPECT_EQ(bytes, written(byChannels));
    // Alpha below 255 asks for the shape tag with alpha; its colour is stored
    // red first.
    EXPECT_NE(bytes.find("1F 4E 79 C0"), std::string::npos);

    TFlashMovie movie(0, 0, 100, 100, 1.0f);
    movie.SetBackgroundColor(MakeRGBA(0x1F, 0x4E, 0x79, 0xFF));
    movie.BuildBody();
    // A short tag header holds the code times 64 plus the length: 9 * 64 + 3 = 0x0243, stored low
    // byte first as 43 02. Three bytes of red, green and blue follow, without the alpha, and the
    // last two zeros are the End tag.
    EXPECT_EQ(ToHex(movie.Body.Bytes()), "43 02 1F 4E 79 00 00");  // SetBackgroundColor, End
}

// Up to eight stops fit every shape tag; nine to fifteen need DefineShape4.
TEST(FlashShape, GradientsTakeOneToFifteenRisingStops) {
    TFlashShape shape;
    // One stop more than the most allowed. The refused gradient must not stay in the shape, or the
    // DefineShape expected below would not come out.
    std::vector<TGradientStop> sixteen(16, TGradientStop{0, MakeColor(0, 0, 0)});
    EXPECT_THROW(shape.AddLinearGradient(sixteen, 0, 0, 10, 10), ValueError);
    // All eight stops share position 0, so equal positions are accepted; a later stop just may not
    // lie before an earlier one, as 3 after 9 does below.
    shape.AddLinearGradient(std::vector<TGradientStop>(8, TGradientStop{0, MakeColor(0, 0, 0)}), 0, 0, 10, 10);
    EXPECT_EQ(shape.MakeTag()->TagID, tagDefineShape);
    // The shape now holds both gradients, and the one with nine stops decides the tag for the
    // whole shape.
    shape.AddLinearGradient(std::vector<TGradientStop>(9, TGradientStop{0, MakeColor(0, 0, 0)}), 0, 0, 10, 10);
    EXPECT_EQ(shape.MakeTag()->TagID, tagDefineShape4);
    EXPECT_THROW(shape.AddLinearGradient({}, 0, 0, 10, 10), ValueError);
    EXPECT_THROW(shape.AddRadialGradient({{9, MakeColor(0, 0, 0)}, {3, MakeColor(0, 0, 0)}}, 0, 0, 10, 10),
                 ValueError);
    EXPECT_THROW(shape.AddBitmapFill(TFlashImage(), 0, 0, fillSolid), ValueError);
}

// The bitmap data as stored, inflated.
std::vector<uint8_t> Pixels(const TSWFDefineBitsLossless& tag) {
    const InflateResult result = Inflate(tag.ZlibBitmapData, 1 << 20);
    // A stream that breaks off early fails here, even if the bytes it gave look right.
    EXPECT_TRUE(result.complete);
    return result.bytes;
}

TEST(FlashImage, FewColoursMakeAColourMappedBitmap) {
    TFlashImage image;
    // The image belongs to no movie that could number it, so the test sets the ID itself.
    image.SetCharacterID(4);
    // red, blue, red: two colours, rows of 3 indices padded to 4.
    image.SetPixels(3, 1, {255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255});
    auto tag = image.MakeTag();
    const auto& lossless = dynamic_cast<const TSWFDefineBitsLossless&>(*tag);
    EXPECT_EQ(lossless.TagID, tagDefineBitsLossless);
    EXPECT_EQ(lossless.CharacterID, 4);
    EXPECT_EQ(lossless.BitmapFormat, bitmapColorMapped);
    // The field holds the number of colours less one, so two colours give 1.
    EXPECT_EQ(lossless.BitmapColorTableSize, 1);
    // First the table in order of first use, red FF 00 00 and blue 00 00 FF, then the indices 00
    // 01 00 and one byte of padding.
    EXPECT_EQ(ToHex(Pixels(lossless)), "FF 00 00 00 00 FF 00 01 00 00");
    EXPECT_EQ(image.RequiredVersion(), 2);
}

TEST(FlashImage, AlphaIsPremultipliedInTableAndPixels) {
    TFlashImage mapped;
    // Half-transparent white and fully transparent red (which stores as
    // transparent black).
    mapped.SetPixels(2, 1, {255, 255, 255, 128, 255, 0, 0, 0});
    auto tag = mapped.MakeTag();
    const auto& lossless = dynamic_cast<const TSWFDefineBitsLossless&>(*tag);
    EXPECT_EQ(lossless.TagID, tagDefineBitsLossless2);
    // Table entries have four bytes here, alpha last. White at alpha 128 becomes 255 * 128 / 255 =
    // 128, or 80 in hex, in each channel, and the second entry is all zeros. The indices 00 01 are
    // padded to four bytes.
    EXPECT_EQ(ToHex(Pixels(lossless)), "80 80 80 80 00 00 00 00 00 01 00 00");
    EXPECT_EQ(mapped.RequiredVersion(), 3);

    // 257 opaque colours and one with alpha: 32-bit pixels, alpha first.
    std::vector<uint8_t> many;
    // Red wraps to 0 at i = 256, so i / 256 goes into green to keep that colour apart from the
    // first. That gives 257 different colours, one more than a table can hold.
    for (int i = 0; i < 257; ++i) many.insert(many.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i / 256), 0, 255});
    many.insert(many.end(), {255, 200, 100, 51});
    TFlashImage direct;
    direct.SetPixels(258, 1, many);
    auto directTag = direct.MakeTag();
    const auto& argb = dynamic_cast<const TSWFDefineBitsLossless&>(*directTag);
    EXPECT_EQ(argb.BitmapFormat, bitmapRGB32);
    const auto pixels = Pixels(argb);
    ASSERT_EQ(pixels.size(), 258u * 4);
    // (255, 200, 100) at alpha 51 (20%): 51, 40, 20.
    EXPECT_EQ(ToHex({pixels.begin() + 257 * 4, pixels.end()}), "33 33 28 14");
    // The last opaque pixel, i = 256, is stored as alpha FF, red 0, green 1 and blue 0; full alpha
    // leaves its channels unchanged.
    EXPECT_EQ(ToHex({pixels.begin() + 256 * 4, pixels.begin() + 257 * 4}), "FF 00 01 00");
}

TEST(FlashImage, OpaqueTrueColourHasAReservedByte) {
    std::vector<uint8_t> many;
    for (int i = 0; i < 300; ++i) many.insert(many.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i / 256), 7, 255});
    TFlashImage image;
    image.SetPixels(300, 1, many);
    auto tag = image.MakeTag();
    const auto& lossless = dynamic_cast<const TSWFDefineBitsLossless&>(*tag);
    EXPECT_EQ(lossless.TagID, tagDefineBitsLossless);
    EXPECT_EQ(lossless.BitmapFormat, bitmapRGB32);
    const auto pixels = Pixels(lossless);
    // Pixel 257 has red 257 - 256 = 1, green 1 and blue 7, after a reserved byte of 0. The alpha
    // of 255 passed in is not stored, as this tag has no alpha.
    EXPECT_EQ(ToHex({pixels.begin() + 257 * 4, pixels.begin() + 258 * 4}), "00 01 01 07");
    // Every pixel: the reserved byte, then red, green and blue.
    ASSERT_EQ(pixels.size(), many.size());
    for (size_t i = 0; i < 300; ++i) {
        const std::vector<uint8_t> expected = {0, many[4 * i], many[4 * i + 1], many[4 * i + 2]};
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 4 * i, pixels.begin() + 4 * i + 4), expected) << i;
    }
}

TEST(FlashImage, RejectsPixelsThatDoNotFitTheSize) {
    TFlashImage image;
    // Four pixels of four bytes need 16, so 15 is one byte short.
    EXPECT_THROW(image.SetPixels(2, 2, std::vector<uint8_t>(15)), ValueError);
    EXPECT_THROW(image.SetPixels(0, 1, {}), ValueError);
    // The byte count fits the size here, so the width alone is at fault: 65536 is one more than
    // the tag's 16-bit width field can hold.
    EXPECT_THROW(image.SetPixels(65536, 1, std::vector<uint8_t>(65536 * 4)), ValueError);
    EXPECT_THROW(image.LoadFromBytes(Hex("47 49 46 38 39 61")), FormatError);
}

TEST(FlashSprite, FramesBuiltLikeTheMoviesOwn) {
    TFlashMovie movie(0, 0, 2000, 2000, 12);
    TFlashShape* shape = movie.AddShape();
    shape->SetFill(shape->AddSolidFill(MakeColor(9, 9, 9)));
    shape->Rectangle(0, 0, 100, 100);
    TFlashSprite* sprite = movie.AddSprite();
    // Characters are numbered in the order they are added, and the shape took 1.
    EXPECT_EQ(sprite->GetCharacterID(), 2);
    sprite->PlaceObject(shape, 1);
    sprite->AddActionScript()->Add<TSWFActionStop>();
    // The label waits until ShowFrame writes it, so it lands after the placement and the script
    // but before the first ShowFrame tag.
    sprite->PendingFrameLabel = "start";
    // Shows two frames in one call. What was pending goes into the first, so the second adds
    // nothing but its own ShowFrame tag to the list below.
    sprite->ShowFrame(2);
    EXPECT_EQ(sprite->FrameCount(), 2);
    auto read = test::ReadBack(*sprite);
    const auto& tag = dynamic_cast<const TSWFDefineSprite&>(*read);
    EXPECT_EQ(tag.SpriteID, 2);
    EXPECT_EQ(tag.FrameCount, 2);
    std::vector<uint16_t> codes;
    // The casts to a reference throw if a control tag is of another type, so a wrong tag fails the
    // test instead of being passed over.
    for (const auto& control : tag.ControlTags) codes.push_back(dynamic_cast<const TSWFObject&>(*control).TagID);
    EXPECT_EQ(codes, (std::vector<uint16_t>{tagPlaceObject2, tagDoAction, tagFrameLabel, tagShowFrame, tagShowFrame}));
    EXPECT_EQ(dynamic_cast<const TSWFPlaceObject2&>(*tag.ControlTags[0]).CharacterID, 1);

    movie.PlaceObject(sprite, 1);
    movie.ShowFrame();
    movie.BuildBody();
    // DefineSprite and PlaceObject2 both came with version 3, so the movie may not end up below
    // it.
    EXPECT_GE(movie.Version, 3);
}

}  // namespace
}  // namespace marblewick
