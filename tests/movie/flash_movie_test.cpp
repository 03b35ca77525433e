/*
 * Checks how a movie turns its list of objects into the tag body of a SWF file and how it saves
 * that body. The tests queue objects, labels and frames, call BuildBody, then compare Body with
 * expected tag codes or exact bytes. They pin down the rules that hold across objects: where an
 * insert lands, how the version settles before strings are encoded, and that a character is
 * defined before it is placed. Marks looks at the object list before a build, while BodyCodes
 * parses the written bytes after one. Refused input must throw with a message that locates it.
 */
#include <marblewick/swf/movie/flash_movie.h>

#include <gtest/gtest.h>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/actions/branch_actions.h>
#include <marblewick/swf/actions/navigation_actions.h>
#include <marblewick/swf/actions/push_action.h>
#include <marblewick/swf/actions/simple_actions.h>
#include <marblewick/swf/movie/flash_action_script.h>
#include <marblewick/swf/movie/flash_shape.h>
#include <marblewick/swf/movie/flash_sprite.h>
#include <marblewick/swf/movie/place_object.h>
#include <marblewick/swf/tags/swf_file_reader.h>
#include <marblewick/swf/tags/do_action.h>
#include <marblewick/swf/tags/frame_tags.h>
#include <marblewick/swf/tags/shape_tags.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;

// A tag object that answers a chosen version and writes a one-byte body
// holding its mark, so tests can see the body order.
class MarkTag : public TSWFObject {
public:
    // The default version of 1 lies below a movie's starting version of 5, so a plain mark never
    // influences the version. Code 200 is what BodyCodes reports for each mark.
    explicit MarkTag(uint8_t mark, uint8_t version = 1) : TSWFObject(200), mark_(mark), version_(version) {}
    uint8_t RequiredVersion() const override { return version_; }
    void WriteBody(TBitsEngine& engine) override { engine.WriteByte(mark_); }
    void Fields(FieldVisitor& v) override { Field(v, "Mark", mark_); }
    uint8_t Mark() const { return mark_; }

private:
    uint8_t mark_;
    uint8_t version_;
};

// Reads the object list and not Body, so it works without a build. Objects of other types are
// skipped by the cast, which means the result shows the order of the marks but not what stands
// between them.
std::vector<uint8_t> Marks(const TFlashMovie& movie) {
    std::vector<uint8_t> marks;
    for (const auto& object : movie.Objects) {
        if (const auto* mark = dynamic_cast<const MarkTag*>(object.get())) marks.push_back(mark->Mark());
    }
    return marks;
}

// Tag codes of the body, in order.
std::vector<uint16_t> BodyCodes(const TFlashMovie& movie) {
    std::vector<uint16_t> codes;
    // Body starts directly with the first tag, without a file header, hence offset 0. The returned
    // codes include the closing End tag as 0.
    RecordWalker walker(movie.Body.View(), 0);
    TagRecord record;
    while (walker.Next(record)) codes.push_back(record.Header.TagID);
    // The walk must stop exactly at the end of the body; a wrong tag length or stray bytes after
    // End would fail the calling test here.
    EXPECT_EQ(walker.Position(), movie.Body.Size());
    return codes;
}

TEST(FlashMovie, EmptyMovieIsJustTheEndTag) {
    TFlashMovie movie(0, 0, 11000, 8000, 12.0f);
    movie.BuildBody();
    // A short tag header packs the code times 64 plus the length into two bytes, so End, with code
    // 0 and length 0, is two zero bytes.
    EXPECT_EQ(ToHex(movie.Body.Bytes()), "00 00");
    EXPECT_EQ(movie.FrameCount, 0);
    EXPECT_EQ(movie.Version, 5);
    EXPECT_EQ(movie.NextCharacterID, 1);
}

TEST(FlashMovie, ObjectsWithoutShowFrameCountNoFrames) {
    TFlashMovie movie(0, 0, 100, 100, 1.0f);
    movie.AddObject(std::make_unique<MarkTag>(1));
    movie.BuildBody();
    EXPECT_EQ(BodyCodes(movie), (std::vector<uint16_t>{200, 0}));
    EXPECT_EQ(movie.FrameCount, 0);
}

TEST(FlashMovie, ShowFrameCounts) {
    TFlashMovie movie(0, 0, 100, 100, 1.0f);
    // An argument of 0 still makes one frame. The call with 3 then adds three, giving 1 + 3 = 4,
    // and CurrentFrame counts from zero, so it stands at 3.
    movie.ShowFrame(0);
    EXPECT_EQ(movie.FrameCount, 1);
    movie.ShowFrame(3);
    EXPECT_EQ(movie.FrameCount, 4);
    EXPECT_EQ(movie.CurrentFrame, 3);
    movie.BuildBody();
    EXPECT_EQ(BodyCodes(movie), (std::vector<uint16_t>{1, 1, 1, 1, 0}));
    EXPECT_EQ(movie.FrameCount, 4);
    movie.BuildBody();  // building again starts from an empty body
    EXPECT_EQ(BodyCodes(movie), (std::vector<uint16_t>{1, 1, 1, 1, 0}));
}

TEST(FlashMovie, PendingLabelThenObjectThenShowFrames) {
    TFlashMovie movie(0, 0, 100, 100, 1.0f);
    movie.PendingFrameLabel = "start";
    movie.PendingObject = std::make_unique<MarkTag>(7);
    movie.ShowFrame(2);
    EXPECT_TRUE(movie.PendingFrameLabel.empty());
    EXPECT_FALSE(movie.PendingObject);
    // The colour is set after the label, the object and the frames, yet its tag (9) must come
    // first in the body. The label (43) precedes the pending object (200), and both belong to the
    // first of the two frames.
    movie.GetBackgroundColor().SetRGB(MakeRGB(1, 2, 3));
    movie.BuildBody();
    EXPECT_EQ(BodyCodes(movie), (std::vector<uint16_t>{9, 43, 200, 1, 1, 0}));
    EXPECT_EQ(movie.Version, 5);  // a label needs 3
}

TEST(FlashMovie, ProgressReportsRoundedHalvesToEven) {
    // With 8 objects each step is 12.5 percent: 12.5 gives 12, 37.5 gives 38, 62.5 gives 62 and
    // 87.5 gives 88. Rounding halves up would report 13 and 63 instead. The handler runs once per
    // object and ends at 100.
    for (const auto& [count, expected] :
         std::vector<std::pair<int, std::vector<int>>>{{4, {25, 50, 75, 100}},
                                                       {8, {12, 25, 38, 50, 62, 75, 88, 100}}}) {
        TFlashMovie movie(0, 0, 100, 100, 1.0f);
        for (int i = 0; i < count; ++i) movie.AddObject(std::make_unique<MarkTag>(static_cast<uint8_t>(i)));
        std::vector<int> seen;
        movie.OnProgress = [&](TFlashMovie& m, int percent) {
            EXPECT_EQ(&m, &movie);
            seen.push_back(percent);
        };
        movie.BuildBody();
        EXPECT_EQ(seen, expected);
    }
}

TEST(FlashMovie, InsertModeInsertsAtThePosition) {
    TFlashMovie movie(0, 0, 100, 100, 1.0f);
    for (uint8_t i = 0; i < 5; ++i) movie.AddObject(std::make_unique<MarkTag>(i));
    movie.InsertMode = true;
    // Each insert moves the position on by one, so a run of added objects keeps its order: 10 goes
    // in at index 2, 11 at 3, 12 at 4, and the position ends at 5. Were it to stay at 2, the marks
    // would come out as 12, 11, 10.
    movie.InsertPosition = 2;
    for (uint8_t i = 10; i < 13; ++i) movie.AddObject(std::make_unique<MarkTag>(i));
    EXPECT_EQ(Marks(movie), (std::vector<uint8_t>{0, 1, 10, 11, 12, 2, 3, 4}));
    EXPECT_EQ(movie.InsertPosition, 5);
}

TEST(FlashMovie, InsertModeAtTheEndOrOffAppends) {
    // With five objects, 4 is the index of the last one, 9 lies past the end and -1 is before the
    // start; none of them inserts. Note that 4 appends after the last object and does not insert
    // in front of it. The position then becomes 5, the index of the object just added.
    for (const int32_t position : {4, 9, -1}) {
        TFlashMovie movie(0, 0, 100, 100, 1.0f);
        for (uint8_t i = 0; i < 5; ++i) movie.AddObject(std::make_unique<MarkTag>(i));
        movie.InsertMode = true;
        movie.InsertPosition = position;
        movie.AddObject(std::make_unique<MarkTag>(20));
        EXPECT_EQ(Marks(movie), (std::vector<uint8_t>{0, 1, 2, 3, 4, 20})) << position;
        EXPECT_EQ(movie.InsertPosition, 5) << position;
    }
}

TEST(FlashMovie, ShowFrameAppendsEvenInInsertMode) {
    TFlashMovie movie(0, 0, 100, 100, 1.0f);
    for (uint8_t i = 0; i < 3; ++i) movie.AddObject(std::make_unique<MarkTag>(i));
    movie.InsertMode = true;
    // At position 0 an inserted frame would precede the three marks. ShowFrame must leave both the
    // marks and the position alone.
    movie.InsertPosition = 0;
    movie.ShowFrame();
    EXPECT_EQ(movie.InsertPosition, 0);
    movie.BuildBody();
    EXPECT_EQ(BodyCodes(movie), (std::vector<uint16_t>{200, 200, 200, 1, 0}));
}

TEST(FlashMovie, VersionFollowsTheObjects) {
    TFlashMovie movie(0, 0, 100, 100, 1.0f);
    movie.AddObject(std::make_unique<MarkTag>(1, 7));
    movie.BuildBody();
    EXPECT_EQ(movie.Version, 7);

    TFlashMovie compressed(0, 0, 100, 100, 1.0f);
    // Compression alone needs version 6, so the result is 6 although the only object asks for 3.
    compressed.SetCompressed(true);
    compressed.AddObject(std::make_unique<MarkTag>(1, 3));
    compressed.BuildBody();
    EXPECT_EQ(compressed.Version, 6);

    TFlashMovie anchored(0, 0, 100, 100, 1.0f);
    auto label = std::make_unique<TSWFFrameLabel>("here");
    // The same label without the anchor flag would leave the movie at 5.
    label->NamedAnchor = true;
    anchored.AddObject(std::move(label));
    anchored.BuildBody();
    EXPECT_EQ(anchored.Version, 6);
}

// Every string of the file takes the coding of the version the file ends
// with, whatever raised it and wherever the string stands: a label and the
// script that jumps to it agree, and a second build gives the same bytes.
TEST(FlashMovie, StringsFollowTheSettledVersion) {
    // A need of 1 leaves the movie at version 5, where strings are stored as Windows-1252; a need
    // of 6 raises it, and they are stored as UTF-8. The mark that raises it comes after both
    // strings, so a writer that settled the version while going along would encode them too early.
    for (const uint8_t need : {1, 6}) {
        TFlashMovie movie(0, 0, 100, 100, 1.0f);
        movie.PendingFrameLabel = "z\xC3\xA9";  // UTF-8, as the API takes text
        movie.ShowFrame();
        movie.AddActionScript()->Add<TSWFActionGoToLabel>("z\xC3\xA9");
        movie.AddObject(std::make_unique<MarkTag>(1, need));  // after both
        movie.ShowFrame();
        movie.BuildBody();
        const std::vector<uint8_t> first = movie.Body.Bytes();
        EXPECT_EQ(movie.Version, need == 6 ? 6 : 5);
        // The accented letter is the two bytes C3 A9 in UTF-8 and the single byte E9 in
        // Windows-1252; the final 00 ends the string.
        const std::string stored = need == 6 ? "7A C3 A9 00" : "7A E9 00";
        const auto records = test::Records(first);
        ASSERT_EQ(records[0].tag, tagFrameLabel);
        EXPECT_EQ(ToHex(records[0].body), stored);
        ASSERT_EQ(records[2].tag, tagDoAction);
        // The script body also holds action codes and lengths around the label, so the string is
        // searched for within it and not compared with the whole body.
        EXPECT_NE(ToHex(records[2].body).find(stored), std::string::npos) << ToHex(records[2].body);
        movie.BuildBody();
        EXPECT_EQ(movie.Body.Bytes(), first);
    }
}

TEST(FlashMovie, StringsAFileCannotHoldAreRefused) {
    TFlashMovie movie(0, 0, 100, 100, 1.0f);
    movie.PendingFrameLabel = "\xE4\xB8\xAD";  // no Windows-1252 byte, in a version-5 file
    movie.ShowFrame();
    EXPECT_THROW(movie.BuildBody(), ValueError);
    // The same movie is built again after the failure: version 6 stores the label as UTF-8, which
    // can hold the character.
    movie.SetVersion(6);
    EXPECT_NO_THROW(movie.BuildBody());
    // The explicit length of 3 keeps the zero byte; built from the literal alone, the string would
    // end after the first letter. Stored strings end at a zero, so a reader would lose the rest.
    movie.AddActionScript()->Add<TSWFActionPush>().AddValue(std::string("a\0b", 3));
    try {
        movie.BuildBody();
        ADD_FAILURE() << "a zero byte inside a string was written";
    } catch (const ValueError& error) {
        EXPECT_NE(std::string(error.what()).find("Push"), std::string::npos) << error.what();
    }
}

TEST(FlashMovie, SavingBuildsABodyNeverBuilt) {
    TFlashMovie movie(0, 0, 100, 100, 1.0f);
    movie.ShowFrame();
    MemoryStream out;
    movie.SaveToStream(out);
    ReadView file(out.View());
    SwfFileReader reader(file);
    TagRecord record;
    // The loop body is empty on purpose: the reader has to pass over every tag before Finish is
    // asked for its findings.
    while (reader.Next(record)) {
    }
    EXPECT_EQ(reader.Header.FrameCount, 1);
    EXPECT_TRUE(reader.Finish().empty());
    EXPECT_EQ(ToHex({out.Bytes().end() - 4, out.Bytes().end()}), "40 00 00 00");  // ShowFrame, End
}

TEST(FlashMovie, APasswordTurnsProtectionOn) {
    TFlashMovie movie(0, 0, 100, 100, 1.0f);
    movie.Password = "secret";
    movie.BuildBody();
    EXPECT_TRUE(movie.Protect);
    // Protect is written although the movie has no frames or objects.
    EXPECT_EQ(BodyCodes(movie), (std::vector<uint16_t>{tagProtect, tagEnd}));
}

// Players resolve a placed character among those defined before it in the
// same file: anything else is refused, naming the depth and the character.
TEST(FlashMovie, PlacementsOfCharactersNotWrittenBeforeAreRefused) {
    TFlashMovie other(0, 0, 100, 100, 1.0f);
    TFlashShape* foreign = other.AddShape();
    TFlashMovie movie(0, 0, 100, 100, 1.0f);
    // The shape took its ID from the other movie, and this movie defines no character at all, so
    // the placement has nothing to refer to.
    movie.PlaceObject(foreign, 3);
    movie.ShowFrame();
    EXPECT_THROW(movie.BuildBody(), UsageError);

    TFlashMovie later(0, 0, 100, 100, 1.0f);
    TFlashShape* shape = later.AddShape();
    shape->SetFill(shape->AddSolidFill(TSWFRGBA{}));
    shape->Rectangle(0, 0, 10, 10);
    // Inserting into Objects directly puts the placement ahead of the shape's definition, an order
    // that AddObject in its default append mode would not give here.
    later.Objects.insert(later.Objects.begin(), std::make_unique<TFlashPlaceObject>(shape, 7));  // before it
    later.ShowFrame();
    try {
        later.BuildBody();
        ADD_FAILURE() << "a placement before its character was written";
    } catch (const UsageError& error) {
        const std::string what = error.what();
        EXPECT_NE(what.find("depth 7"), std::string::npos) << what;
        EXPECT_NE(what.find("character 1"), std::string::npos) << what;
    }

    TFlashMovie sprites(0, 0, 100, 100, 1.0f);
    TFlashSprite* clip = sprites.AddSprite();
    TFlashShape* inner = sprites.AddShape();  // after the sprite that uses it
    clip->PlaceObject(inner, 1);
    clip->ShowFrame();
    // The check reaches into a sprite's own frames: the clip is written first, and its inner shape
    // is not yet defined at that point.
    EXPECT_THROW(sprites.BuildBody(), UsageError);
}

TEST(FlashMovie, CharacterIDsCountFromOne) {
    TFlashMovie movie(0, 0, 100, 100, 1.0f);
    EXPECT_EQ(movie.TakeCharacterID(), 1);
    EXPECT_EQ(movie.TakeCharacterID(), 2);
    EXPECT_EQ(movie.NextCharacterID, 3);
    // Taking an ID only advances the counter; it registers no font or text.
    EXPECT_EQ(movie.Fonts().Count(), 0u);
    EXPECT_EQ(movie.Texts().Count(), 0u);
}

TEST(FlashMovie, SavedFileReadsBack) {
    TFlashMovie movie(0, 0, 10000, 5000, 12.0f);
    movie.SetPixelUnits(true);
    movie.GetBackgroundColor().SetRGB(MakeRGB(0xFF, 0xFF, 0xFF));
    movie.ShowFrame();
    movie.BuildBody();
    MemoryStream out;
    movie.SaveToStream(out);
    // The frame rectangle stays in twips with pixel units on.
    EXPECT_EQ(ToHex(out.Bytes()), ToHex(Hex("46 57 53 05 1E 00 00 00  78 00 04 E2 00 00 09 C4 00  00 0C  01 00"
                                           "  43 02 FF FF FF  40 00  00 00")));
    ReadView file(out.View());
    SwfFileReader reader(file);
    TagRecord record;
    while (reader.Next(record)) {
    }
    EXPECT_EQ(reader.Header.FrameCount, 1);
    EXPECT_TRUE(reader.Finish().empty());
}

// An error raised deep in a writer names the frame, the tag (with its
// character), the record and the field.
TEST(FlashMovie, WriterErrorsNameTheirPlace) {
    {
        TFlashMovie movie(0, 0, 100, 100, 1.0f);
        movie.ShowFrame();
        auto script = std::make_unique<TSWFDoAction>();
        script->Actions().push_back(std::make_unique<TSWFActionStop>());
        auto jump = std::make_unique<TSWFActionJump>();
        jump->GetMarker();  // a backward marker that stands in no list
        script->Actions().push_back(std::move(jump));
        movie.AddObject(std::move(script));
        try {
            movie.BuildBody();
            ADD_FAILURE() << "built";
        } catch (const ValueError& error) {
            // Searching backwards from position 0 can match only at the very start, so this tests
            // a prefix and leaves the wording of the reason open. The frame is 2 because one
            // ShowFrame precedes the script; actions count from 0, so the jump after Stop is
            // action 1.
            EXPECT_EQ(std::string(error.what()).rfind("frame 2: DoAction: action 1 (Jump): BranchOffset: ", 0), 0u)
                << error.what();
        }
    }
    {
        TFlashMovie movie(0, 0, 100, 100, 1.0f);
        auto shape = std::make_unique<TSWFDefineShape>();
        shape->ShapeId = 4;
        shape->ShapeRecords.push_back(std::make_unique<TSWFStraightEdgeRecord>(10, 0));
        // An edge delta has at most 17 signed bits, up to 65535, and 1 << 20 is 1048576. The valid
        // edge before it makes the failing index 1, which shows that the message names the right
        // record.
        shape->ShapeRecords.push_back(std::make_unique<TSWFStraightEdgeRecord>(1 << 20, 0));
        movie.AddObject(std::move(shape));
        try {
            movie.BuildBody();
            ADD_FAILURE() << "built";
        } catch (const ValueError& error) {
            EXPECT_EQ(std::string(error.what()).rfind("frame 1: DefineShape (character 4): ShapeRecords[1] (StraightEdge): ", 0),
                      0u)
                << error.what();
        }
    }
}

}  // namespace
}  // namespace marblewick
