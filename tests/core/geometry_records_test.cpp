/*
 * Checks the editable rectangle, colour, colour transform and matrix objects: what their setters
 * change besides the value given, and that they convert to and from the plain records the engine
 * writes. Several cases go on to write the record, so a fresh object is also held to its shortest
 * encoding.
 */
#include <marblewick/swf/core/geometry_records.h>

#include <gtest/gtest.h>

#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;
using test::Written;

TEST(SWFRect, OrdersOnlyTheAxisTouched) {
    TSWFRect rect;
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { e.WriteRect(rect.ToTRect()); })), "00");
    rect.FromTRect(TRect{10, 0, 20, 0});
    EXPECT_EQ(rect.Xmin, 10);
    EXPECT_EQ(rect.Xmax, 20);
    TSWFRect stepwise;
    // Each setter orders its axis at once: 10 against the initial maximum of 0 becomes 0 to 10,
    // and the maximum of 20 then leaves the minimum at 0. FromTRect sets both ends together and
    // avoids this.
    stepwise.SetXmin(10);
    stepwise.SetXmax(20);
    EXPECT_EQ(stepwise.Xmin, 0);
    EXPECT_EQ(stepwise.Xmax, 20);
    TSWFRect reversed;
    reversed.FromTRect(TRect{20, 7, 10, 3});
    EXPECT_EQ(reversed.ToRec(), (TSWFRectRec{10, 20, 3, 7}));
    TSWFRect copy;
    copy.Assign(reversed);
    EXPECT_EQ(copy.ToRec(), reversed.ToRec());
}

TEST(SWFRGBA, AlphaRules) {
    TSWFRGBA withAlpha(true);
    EXPECT_EQ(withAlpha.ToRGBA(), 0u);
    EXPECT_TRUE(withAlpha.HasAlpha);
    TSWFRGBA opaque(false);
    // Alpha sits in the top byte and red in the lowest; without alpha the colour starts opaque.
    EXPECT_EQ(opaque.ToRGBA(), 0xFF000000u);
    EXPECT_FALSE(opaque.HasAlpha);

    opaque.SetRGBA(0x80FF0000u);
    EXPECT_EQ(opaque.R, 0);
    EXPECT_EQ(opaque.G, 0);
    EXPECT_EQ(opaque.B, 0xFF);
    EXPECT_EQ(opaque.A, 0x80);
    EXPECT_TRUE(opaque.HasAlpha);

    opaque.SetAlpha(255);
    EXPECT_TRUE(opaque.HasAlpha);
    opaque.SetHasAlpha(false);
    EXPECT_EQ(opaque.A, 255);

    TSWFRGBA translucent(true);
    translucent.SetAlpha(0x40);
    TSWFRGB plain;
    plain.SetRGB(MakeRGB(1, 2, 3));
    // A colour without alpha makes the target opaque, replacing 0x40 by 255, but leaves its flag
    // as it was.
    translucent.Assign(plain);
    EXPECT_EQ(translucent.A, 255);
    EXPECT_TRUE(translucent.HasAlpha);
    EXPECT_EQ(translucent.ToRec(), MakeRGB(1, 2, 3));

    TSWFRGBA target(false);
    target.Assign(withAlpha);
    EXPECT_EQ(target.ToRGBA(), 0u);
    EXPECT_TRUE(target.HasAlpha);
}

TEST(SWFColorTransform, SettersRaiseFlagsAndRecordsMatch) {
    TSWFColorTransform transform;
    transform.SetRedMult(256);
    EXPECT_TRUE(transform.HasMult);
    EXPECT_FALSE(transform.HasAdd);
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { e.WriteColorTransform(transform.ToRec()); })),
              ToHex(Hex("69 00 00 00 00")));
    // An alpha term raises two flags, since it is written only when both its group and alpha are
    // on.
    transform.SetAlphaAdd(-3);
    EXPECT_TRUE(transform.HasAdd);
    EXPECT_TRUE(transform.HasAlpha);

    TSWFColorTransform copy;
    copy.FromRec(transform.ToRec());
    EXPECT_EQ(copy.ToRec(), transform.ToRec());
    TSWFColorTransformRec none{};
    // Unlike the setters, FromRec also clears flags.
    copy.FromRec(none);
    EXPECT_FALSE(copy.HasAdd);
    EXPECT_FALSE(copy.HasMult);
}

TEST(SWFMatrix, FreshWritesZeroAndRoundTrips) {
    TSWFMatrix matrix;
    // Two clear flags and a 5-bit size of zero are 7 bits, padded to one byte.
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { e.WriteMatrix(matrix.ToRec()); })), "00");
    matrix.FromRec(MakeMatrixRec(true, false, 65536, 65536, 0, 0, 20, -40));
    TSWFMatrix copy;
    copy.Assign(matrix);
    EXPECT_EQ(copy.ToRec(), matrix.ToRec());
}

}  // namespace
}  // namespace marblewick
