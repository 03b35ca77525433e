/*
 * Checks how placement tags turn into bytes and back, and how a movie uses them. The expectations
 * are mostly exact hex bodies: a tag is filled through its setters, written at a chosen file
 * version, compared, and often read back with ReadTagBody, whose result must equal the body size.
 * The version sets the width of the clip event words, so writing and reading have to agree on it.
 * The later tests go through TFlashMovie, where BuildBody settles the file version from its
 * placements, and check the matrix that MoveTo, ScaleTo and RotateTo build up.
 */
#include <marblewick/swf/tags/place_object.h>

#include <cmath>

#include <gtest/gtest.h>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/actions/byte_code_action.h>
#include <marblewick/swf/actions/simple_actions.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/movie/flash_sprite.h>
#include <marblewick/swf/movie/place_object.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;
using test::Written;

// Writes the body without its tag header, so the hex starts at the flag byte. Clip event words
// come out four bytes wide at the default version 6 and two bytes wide at version 5.
std::string Body(TSWFPlaceObject2& tag, uint8_t version = 6) {
    return ToHex(Written([&](TBitsEngine& e) { tag.WriteBody(e); }, version));
}

TSWFPlaceObject2 Placed(uint16_t character, uint16_t depth) {
    TSWFPlaceObject2 tag;
    tag.Depth = depth;
    tag.SetCharacterID(character);
    return tag;
}

TEST(ClipEventFlags, WireLayout) {
    // Construct and DragOut sit in the third byte, 04 and 01, which lies beyond the two bytes that
    // version 5 has for events.
    const std::pair<TSWFClipEvents, const char*> cases[] = {{ClipEventKeyUp, "80 00 00 00"},
                                                            {ClipEventData, "00 01 00 00"},
                                                            {ClipEventConstruct, "00 00 04 00"},
                                                            {ClipEventDragOut, "00 00 01 00"}};
    for (auto [events, bytes] : cases) {
        const auto written = Written([&](TBitsEngine& e) { WriteClipEventFlags(e, events, 6); });
        EXPECT_EQ(ToHex(written), ToHex(Hex(bytes)));
        ReadView view(written);
        TBitsEngine engine(view);
        EXPECT_EQ(ReadClipEventFlags(engine, 6), events);
    }
}

TEST(PlaceObject2, PlainPlacementsAndFlags) {
    TSWFPlaceObject2 tag = Placed(2, 1);
    // 26 * 64 + 5 = 0x0685 gives the header 85 06: the tag code in the upper ten bits, the body
    // length of five in the lower six. Flag 02 says that a character follows the depth.
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { tag.WriteTag(e); })), ToHex(Hex("85 06 02 01 00 02 00")));
    TSWFPlaceObject2 move;
    move.Depth = 3;
    move.PlaceFlagMove = true;
    move.SetRatio(10);
    // 0x11 is the move flag 01 plus the ratio flag 10, which SetRatio raises by itself. No
    // character follows the depth, so 0A 00 is the ratio.
    EXPECT_EQ(Body(move), ToHex(Hex("11 03 00 0A 00")));
    TSWFPlaceObject2 matrix;
    // Asking for the matrix is enough to raise its flag 04. An untouched matrix is seven zero bits
    // (no scale, no rotation, translation size 0), padded to the one 00 byte at the end.
    matrix.GetMatrix();
    EXPECT_EQ(Body(matrix), ToHex(Hex("04 00 00 00")));
    TSWFPlaceObject2 named;
    named.SetName("");
    EXPECT_FALSE(named.PlaceFlagHasName);
    EXPECT_EQ(tag.RequiredVersion(), 3);
}

TSWFPlaceObject2 WithStopOnEnterFrame() {
    TSWFPlaceObject2 tag = Placed(2, 1);
    // AddRecord returns a reference to the record that the tag now holds, so the handler is filled
    // in place. The record owns its actions through unique_ptr.
    tag.GetClipActions().AddRecord(ClipEventEnterFrame, 0).Actions.push_back(std::make_unique<TSWFActionStop>());
    return tag;
}

TEST(PlaceObject2, ClipActionsByVersion) {
    auto tag = WithStopOnEnterFrame();
    // After flags 82, depth, character and the reserved word come the union of all events, the
    // record's own events, the handler size 01 00 00 00, the stop action 07 and a zero event word
    // that ends the records.
    EXPECT_EQ(Body(tag, 6), ToHex(Hex("82 01 00 02 00 00 00 02 00 00 00 02 00 00 00 01 00 00 00 07 00 00 00 00")));
    // At version 5 the union, the record's events and the end word shrink to two bytes, while the
    // handler size stays at four: 18 bytes against 24.
    EXPECT_EQ(Body(tag, 5), ToHex(Hex("82 01 00 02 00 00 00 02 00 02 00 01 00 00 00 07 00 00")));
    EXPECT_EQ(tag.RequiredVersion(), 5);
}

// Construct, KeyPress and DragOut have flags only in the 32-bit form of
// version 6: a placement using one asks for version 6, and a version-5 file
// refuses it, alone or beside an event it could state.
TEST(PlaceObject2, EventsOfVersion6) {
    for (const TSWFClipEvents event : {ClipEventConstruct, ClipEventKeyPress, ClipEventDragOut}) {
        for (const bool mixed : {false, true}) {
            TSWFPlaceObject2 tag = Placed(2, 1);
            // Both arms are spelled as TSWFClipEvents so that the conditional has one type. In the
            // mixed case Load, which version 5 can state, must not hide the event that it can't.
            TSWFClipActionRecord& record = tag.GetClipActions().AddRecord(event | (mixed ? TSWFClipEvents{ClipEventLoad} : TSWFClipEvents{0}), 0);
            // A record with key code 0 does not keep the KeyPress event, so this case needs a
            // nonzero code.
            if (event == ClipEventKeyPress) record.SetKeyCode(150);
            record.Actions.push_back(std::make_unique<TSWFActionStop>());
            EXPECT_EQ(tag.RequiredVersion(), 6) << event;
            EXPECT_THROW(Body(tag, 5), ValueError) << event << " mixed " << mixed;
            // At version 6 it reads back whole.
            const auto body = Written([&](TBitsEngine& e) { tag.WriteBody(e); }, 6);
            TSWFPlaceObject2 read;
            read.ParseActions = true;
            EXPECT_EQ(ReadTagBody(read, body, 6), body.size());
            ASSERT_EQ(read.ClipActions()->ClipActionRecords.size(), 1u);
            EXPECT_EQ(read.ClipActions()->ClipActionRecords[0]->EventFlags, record.EventFlags);
        }
    }
}

TEST(PlaceObject2, KeyPressAndEmptyClipActions) {
    TSWFPlaceObject2 tag;
    // The key code alone makes this a KeyPress record, although no event is passed. In the bytes
    // below, the size 02 covers the key code 0D as well as the action 07, so a reader has to take
    // the key byte out of the handler size.
    tag.GetClipActions().AddRecord(0, 13).Actions.push_back(std::make_unique<TSWFActionStop>());
    const auto body = Written([&](TBitsEngine& e) { tag.WriteBody(e); });
    // flags, depth, reserved, all events {KeyPress}, the record, end flag
    EXPECT_EQ(ToHex(body), ToHex(Hex("80 00 00 00 00 00 00 02 00 00 00 02 00 02 00 00 00 0D 07 00 00 00 00")));
    TSWFPlaceObject2 read;
    read.ParseActions = true;
    EXPECT_EQ(ReadTagBody(read, body, 6), body.size());
    ASSERT_EQ(read.ClipActions()->ClipActionRecords.size(), 1u);
    const auto& record = *read.ClipActions()->ClipActionRecords[0];
    EXPECT_EQ(record.KeyCode, 13);
    ASSERT_EQ(record.Actions.size(), 1u);
    EXPECT_EQ(record.Actions[0]->ActionCode, 0x07);

    TSWFClipActions actions;
    // KeyPress without a key is dropped from the record, but the union in AllEventFlags still has
    // it. The union therefore can't be taken as the exact sum of the records' flags.
    auto& zero = actions.AddRecord(ClipEventKeyPress, 0);
    EXPECT_FALSE(zero.EventFlags & ClipEventKeyPress);
    EXPECT_TRUE(actions.AllEventFlags & ClipEventKeyPress);

    TSWFPlaceObject2 empty;
    empty.GetClipActions();
    // A clip action block without records is still written in full: the reserved word, an empty
    // union and the end word.
    EXPECT_EQ(Body(empty), ToHex(Hex("80 00 00  00 00  00 00 00 00  00 00 00 00")));
}

TEST(PlaceObject2, ReadingRawAndParsedHandlers) {
    auto tag = WithStopOnEnterFrame();
    tag.GetMatrix().FromRec(MakeMatrixRec(true, false, 65536, 65536, 0, 0, 200, -40));
    tag.GetColorTransform().SetAlphaMult(128);
    tag.SetName("clip");
    tag.SetClipDepth(9);
    const auto body = Written([&](TBitsEngine& e) { tag.WriteBody(e); });
    // With ParseActions off, the handler stays one raw byte code action; with it on, it becomes
    // the stop action 0x07. Both forms, and a copy made with Assign, have to write the same bytes.
    for (const bool parse : {false, true}) {
        TSWFPlaceObject2 read;
        read.ParseActions = parse;
        EXPECT_EQ(ReadTagBody(read, body, 6), body.size());
        EXPECT_EQ(read.Name, "clip");
        EXPECT_EQ(read.ClipDepth, 9);
        EXPECT_EQ(read.ColorTransform()->AlphaMult, 128);
        const auto& actions = read.ClipActions()->ClipActionRecords[0]->Actions;
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(actions[0]->ActionCode, parse ? 0x07 : actionByteCode);
        EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { read.WriteBody(e); })), ToHex(body));
        TSWFPlaceObject2 copy;
        copy.Assign(read);
        EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { copy.WriteBody(e); })), ToHex(body));
    }
    // A handler ending in an end byte, as other writers produce: parsed, the
    // end byte is consumed and not written again.
    const auto other = Hex("82 01 00 02 00 00 00 02 00 00 00 02 00 00 00 02 00 00 00 07 00 00 00 00 00");
    TSWFPlaceObject2 read;
    read.ParseActions = true;
    ReadTagBody(read, other, 6);
    // The handler size of 2 covers 07 and its end byte 00. Counting that 00 as an action would
    // make the size here 2.
    EXPECT_EQ(read.ClipActions()->ClipActionRecords[0]->Actions.size(), 1u);
}

TEST(PlaceObject2, ColorTransformAlwaysCarriesAlpha) {
    TSWFPlaceObject2 tag;
    tag.GetColorTransform().SetRedMult(256);
    // The flag is cleared after the setter has run, so the write really starts with HasAlpha
    // false. A writer that then left alpha out would produce a body that a reader expecting it
    // could not consume exactly.
    tag.GetColorTransform().HasAlpha = false;
    const auto body = Written([&](TBitsEngine& e) { tag.WriteBody(e); });
    TSWFPlaceObject2 read;
    EXPECT_EQ(ReadTagBody(read, body), body.size());
    EXPECT_EQ(read.ColorTransform()->RedMult, 256);
}

TEST(PlaceObject2, MalformedBodies) {
    // These are read at version 5, so event words take two bytes. In the second case 40 00 stands
    // for the union and again for the record, then FF 00 00 00 claims a handler of 255 bytes where
    // one byte is left.
    const char* cases[] = {
        "02 01",                                         // character cut short
        "80 01 00 00 00 40 00 40 00 FF 00 00 00 07",     // handler size past the body (version 5)
        "80 01 00 00 00 40 00 40 00",                    // records without an end flag
        "20 01 00 41 42",                                // name without its zero byte
    };
    for (const char* bytes : cases) {
        TSWFPlaceObject2 read;
        read.ParseActions = true;
        const auto body = Hex(bytes);
        EXPECT_THROW(ReadTagBody(read, body, 5), FormatError) << bytes;
    }
}

// The clip events of a placement take the width of the file's version, the
// version the movie settles before writing.
TEST(PlaceObject2, MovieWritesPlacementsForItsVersion) {
    for (const TSWFClipEvents event : {ClipEventLoad, ClipEventConstruct}) {
        TFlashMovie movie(0, 0, 100, 100, 12.0f);
        // A placement without a character is enough here, and it leaves the clip event as what
        // drives the version: 5 for Load, 6 for Construct.
        TFlashPlaceObject* placement = movie.PlaceObject(nullptr, 1);
        placement->PlaceObject.GetClipActions().AddRecord(event, 0).Actions.push_back(
            std::make_unique<TSWFActionStop>());
        EXPECT_EQ(placement->RequiredVersion(), event == ClipEventLoad ? 5 : 6);
        movie.ShowFrame();
        // BuildBody has to run before Version and Body are looked at, since it settles the one and
        // fills the other.
        movie.BuildBody();
        EXPECT_EQ(movie.Version, event == ClipEventLoad ? 5 : 6);
        EXPECT_EQ(movie.NextCharacterID, 1);  // a placement takes no character ID
        // The body reads back at the file's version: the record's events come
        // back as they were given.
        const auto records = test::Records(movie.Body.Bytes());
        // The movie has neither background nor protection set, so the first record of the body is
        // the placement.
        TSWFPlaceObject2 read;
        read.ParseActions = true;
        EXPECT_EQ(ReadTagBody(read, records[0].body, movie.Version), records[0].body.size());
        EXPECT_EQ(read.ClipActions()->ClipActionRecords[0]->EventFlags, event);
    }
}

// A sprite holding a placement with a version-6 event asks the same.
TEST(PlaceObject2, SpriteAsksWhatItsPlacementsNeed) {
    TFlashMovie movie(0, 0, 100, 100, 12.0f);
    TFlashSprite* sprite = movie.AddSprite();
    TFlashPlaceObject* inner = sprite->PlaceObject(nullptr, 1);
    // The handler is left empty: the event flags alone decide the version. Load by itself would
    // need 5, DragOut lifts it to 6.
    inner->PlaceObject.GetClipActions().AddRecord(ClipEventDragOut | ClipEventLoad, 0);
    sprite->ShowFrame();
    EXPECT_EQ(sprite->RequiredVersion(), 6);
    // The outer placement has no clip events, so the movie's version 6 can come only from inside
    // the sprite.
    movie.PlaceObject(sprite, 1);
    movie.ShowFrame();
    movie.BuildBody();
    EXPECT_EQ(movie.Version, 6);
}

// MoveTo, ScaleTo and RotateTo state _x, _y, _xscale, _yscale and
// _rotation: the matrix scales, then rotates (clockwise on screen), then
// moves, whatever order the calls come in.
TEST(FlashPlaceObject, MoveScaleAndRotateComposeAsAScriptStatesThem) {
    TFlashMovie movie(0, 0, 8000, 6000, 12.0f);
    movie.SetPixelUnits(true);
    // The scale and rotation values are compared only when their flag is set; the zeros passed
    // along with a false flag are placeholders.
    const auto check = [](const TSWFMatrix& m, bool hasScale, int32_t a, int32_t d, bool hasRotate, int32_t b,
                          int32_t c, int32_t tx, int32_t ty) {
        EXPECT_EQ(m.HasScale, hasScale);
        if (hasScale) {
            EXPECT_EQ(m.ScaleX, a);
            EXPECT_EQ(m.ScaleY, d);
        }
        EXPECT_EQ(m.HasRotate, hasRotate);
        if (hasRotate) {
            EXPECT_EQ(m.RotateSkew0, b);
            EXPECT_EQ(m.RotateSkew1, c);
        }
        EXPECT_EQ(m.TranslateX, tx);
        EXPECT_EQ(m.TranslateY, ty);
    };
    TFlashPlaceObject* moved = movie.PlaceObject(nullptr, 1);
    // A pixel is 20 twips, so 10 and 20.5 become 200 and 410. The matrix stores twips even when
    // the movie takes pixels.
    moved->MoveTo(10, 20.5);  // pixels
    check(*moved->PlaceObject.Matrix(), false, 0, 0, false, 0, 0, 200, 410);

    TFlashPlaceObject* one = movie.PlaceObject(nullptr, 2);
    // Scaling by 2 and 0.5 and then turning by 90 degrees leaves 2 * cos 90 = 0 and 0.5 * cos 90 =
    // 0 on the diagonal, and 2 * 65536 = 131072 and -0.5 * 65536 = -32768 beside it. HasScale must
    // still be true, because a matrix without it means a scale of 1, not 0.
    one->ScaleTo(2, 0.5);
    one->RotateTo(90);
    one->MoveTo(1, 2);
    TFlashPlaceObject* other = movie.PlaceObject(nullptr, 3);
    other->MoveTo(1, 2);
    other->RotateTo(90);
    other->ScaleTo(2, 0.5);
    // (1, 0) goes to (0, 2): down on screen, a quarter turn clockwise.
    check(*one->PlaceObject.Matrix(), true, 0, 0, true, 131072, -32768, 20, 40);
    check(*other->PlaceObject.Matrix(), true, 0, 0, true, 131072, -32768, 20, 40);

    TFlashPlaceObject* turned = movie.PlaceObject(nullptr, 4);
    turned->RotateTo(-45);
    // 65536 * 0.70711 rounds to 46341. For -45 degrees the cosine keeps both diagonal terms
    // positive, while the sine makes the first skew negative and the second positive.
    const int32_t half = static_cast<int32_t>(std::lround(65536 * std::sqrt(0.5)));
    check(*turned->PlaceObject.Matrix(), true, half, half, true, -half, half, 0, 0);

    TFlashPlaceObject* huge = movie.PlaceObject(nullptr, 5);
    // Matrix terms are 16.16 fixed point, and 1e6 * 65536 is about 6.6e10, far past the 32-bit
    // limit of about 2.1e9. The call has to throw instead of wrapping round.
    EXPECT_THROW(huge->ScaleTo(1e6, 1), ValueError);
}

}  // namespace
}  // namespace marblewick
