// Buttons, removal, exports, init actions and the movie's own attributes
// as the movie builder writes them.
#include <marblewick/swf/movie/flash_button.h>

#include <gtest/gtest.h>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/actions/simple_actions.h>
#include <marblewick/swf/movie/flash_morph_shape.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/movie/flash_shape.h>
#include <marblewick/swf/movie/flash_sprite.h>
#include <marblewick/swf/movie/place_object.h>
#include <marblewick/swf/script/script_compiler.h>
#include <marblewick/swf/tags/file_attributes.h>
#include <marblewick/swf/tags/swf_file_reader.h>
#include <marblewick/swf/tags/tag_factory.h>
#include "test_support.h"

namespace marblewick {
namespace {

// The records of the body: code and body bytes.
std::vector<TagRecord> BodyRecords(const TFlashMovie& movie) {
    // Reads what the last BuildBody left in movie.Body, so callers build first. Offset 0 starts at
    // the first tag, and the End tag comes out as a record too, which is why the expected lists
    // close with tagEnd.
    std::vector<TagRecord> records;
    RecordWalker walker(movie.Body.View(), 0);
    TagRecord record;
    while (walker.Next(record)) records.push_back(record);
    return records;
}

// Keeps the codes in the order written. The tests compare whole vectors, so a missing, extra or
// misplaced tag fails them.
std::vector<uint16_t> Codes(const TFlashMovie& movie) {
    std::vector<uint16_t> codes;
    for (const auto& record : BodyRecords(movie)) codes.push_back(record.Header.TagID);
    return codes;
}

// SetFill takes the index that AddSolidFill returns, so the style is added first and selected
// before the edges are drawn. The opaque colour keeps the shape a plain DefineShape, which the
// expected tag lists count on.
TFlashShape* Square(TFlashMovie& movie) {
    TFlashShape* shape = movie.AddShape();
    shape->SetFill(shape->AddSolidFill(MakeColor(255, 0, 0)));
    shape->Rectangle(0, 0, 100, 100);
    return shape;
}

// From version 8 on, FileAttributes comes first (before the background);
// metadata follows it and sets its flag. Below 8, metadata stands alone.
TEST(MovieAttributes, FileAttributesFirstFromVersion8) {
    TFlashMovie eight(0, 0, 100, 100, 12.0f);
    eight.SetVersion(8);
    // The background is set before the metadata, but the expected list has them the other way
    // round: their place in the body does not follow the order of these calls.
    eight.SetBackgroundColor(MakeRGBA(1, 2, 3, 255));
    eight.Metadata = "<x/>";
    eight.UseNetwork = true;
    eight.ShowFrame();
    eight.BuildBody();
    const auto records = BodyRecords(eight);
    // Stops the test on a short body, before records[0] is read below.
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(Codes(eight), (std::vector<uint16_t>{tagFileAttributes, tagMetadata, tagSetBackgroundColor, tagShowFrame, tagEnd}));
    TSWFFileAttributes attributes;
    ReadTagBody(attributes, records[0].Body);
    // The test never sets this flag; it has to come from Metadata not being empty.
    EXPECT_TRUE(attributes.HasMetadata);
    EXPECT_TRUE(attributes.UseNetwork);
    EXPECT_FALSE(attributes.ActionScript3);

    // With no background and no frame shown, metadata and End are all that remains, and the
    // version has to stay at the 7 that was set.
    TFlashMovie seven(0, 0, 100, 100, 12.0f);
    seven.SetVersion(7);
    seven.Metadata = "<x/>";
    seven.BuildBody();
    EXPECT_EQ(Codes(seven), (std::vector<uint16_t>{tagMetadata, tagEnd}));
    EXPECT_EQ(seven.Version, 7);
}

TEST(MovieRemoval, RemovesWhatStandsAndRefusesAnEmptyDepth) {
    TFlashMovie movie(0, 0, 100, 100, 12.0f);
    TFlashShape* shape = Square(movie);
    movie.PlaceObject(shape, 3);
    movie.ShowFrame();
    // A removal names just the depth, not the character, which is the form RemoveObject2 has.
    movie.RemoveObject(3);
    movie.ShowFrame();
    movie.BuildBody();
    EXPECT_EQ(Codes(movie), (std::vector<uint16_t>{tagDefineShape, tagPlaceObject2, tagShowFrame, tagRemoveObject2,
                                                   tagShowFrame, tagEnd}));
    EXPECT_EQ(movie.Version, 5);

    // This call stands outside the try block because it must not throw: depths are checked when
    // the body is built. Two frames have been shown, so the removal falls in frame 3 although that
    // frame is never closed by a ShowFrame.
    movie.RemoveObject(3);  // removed already in frame 2
    try {
        movie.BuildBody();
        FAIL() << "a second removal of the depth was written";
    } catch (const UsageError& error) {
        EXPECT_NE(std::string(error.what()).find("depth 3 in frame 3 of the movie"), std::string::npos) << error.what();
    }
}

TEST(MovieRemoval, InsideASprite) {
    TFlashMovie movie(0, 0, 100, 100, 12.0f);
    TFlashShape* shape = Square(movie);
    TFlashSprite* sprite = movie.AddSprite();
    sprite->PlaceObject(shape, 1);
    sprite->ShowFrame();
    sprite->RemoveObject(1);
    sprite->ShowFrame();
    // This build has to pass: the shape placed at depth 1 in frame 1 is still there when frame 2
    // removes it. The same movie is then built again with one removal too many.
    movie.BuildBody();
    sprite->RemoveObject(2);
    try {
        movie.BuildBody();
        FAIL() << "the removal of an empty depth was written";
    } catch (const UsageError& error) {
        // A sprite counts its own depths and frames, so the message has to give the sprite's
        // character ID to tell them from the movie's.
        EXPECT_NE(std::string(error.what()).find("depth 2 in frame 3 of sprite " + std::to_string(sprite->GetCharacterID())),
                  std::string::npos)
            << error.what();
    }
}

TEST(MovieExports, NamesAreUniqueAndRaiseTheVersion) {
    TFlashMovie movie(0, 0, 100, 100, 12.0f);
    // Version 4 is too low for ExportAssets, which came with 5, and for DoInitAction, which came
    // with 6. The higher of the two decides, so the build has to end at 6.
    movie.SetVersion(4);
    TFlashSprite* sprite = movie.AddSprite();
    sprite->ShowFrame();
    movie.ExportAs(*sprite, "clip");
    // A name is refused the second time even for the same sprite, and at the call itself, not in
    // BuildBody.
    EXPECT_THROW(movie.ExportAs(*sprite, "clip"), UsageError);
    EXPECT_THROW(movie.ExportAs(*sprite, ""), UsageError);
    movie.AddInitActions(*sprite, "trace('init');");
    movie.BuildBody();
    EXPECT_EQ(Codes(movie), (std::vector<uint16_t>{tagDefineSprite, tagExportAssets, tagDoInitAction, tagEnd}));
    EXPECT_EQ(movie.Version, 6);  // DoInitAction
    EXPECT_THROW(movie.AddInitActions(*sprite, "trace(;"), CompileError);
    // The three are the sprite, the export and the init actions. The two refused exports and the
    // source that did not compile leave no object behind.
    EXPECT_EQ(movie.Objects.size(), 3u);  // nothing added for a source with errors
}

TEST(FlashButton, HandlersCompileToTheirTransitions) {
    TFlashMovie movie(0, 0, 100, 100, 12.0f);
    movie.SetVersion(6);
    TFlashButton* button = movie.AddButton();
    // Each handler becomes one condition record, in source order. Several events in one handler
    // are joined in that record instead of being split into several.
    button->AddActions(
        "on (press) { play(); }\n"
        "on (dragOver, rollOver) { stop(); }\n"
        "on (keyPress \"<Enter>\") { nextFrame(); }\n"
        "on (release, keyPress \"z\") { prevFrame(); }");
    const auto& conditions = button->Button.Conditions;
    ASSERT_EQ(conditions.size(), 4u);
    EXPECT_EQ(conditions[0]->Conditions, condOverUpToOverDown);
    // dragOver covers two transitions, entering with the mouse button down from outside and from
    // idle; rollOver adds the third, entering with it up.
    EXPECT_EQ(conditions[1]->Conditions, condOutDownToOverDown | condIdleToOverDown | condIdleToOverUp);
    // A key on its own has no mouse transition, so the transition bits stay 0 and KeyPress alone
    // carries the event, here 13 for Enter.
    EXPECT_EQ(conditions[2]->Conditions, 0);
    EXPECT_EQ(conditions[2]->KeyPress, 13);
    // A mouse event and a key share one record: the release sets its transition bit and the key
    // goes into KeyPress as its character code.
    EXPECT_EQ(conditions[3]->Conditions, condOverDownToOverUp);
    EXPECT_EQ(conditions[3]->KeyPress, 'z');
    ASSERT_EQ(conditions[0]->Actions.size(), 1u);
    EXPECT_TRUE(dynamic_cast<TSWFActionPlay*>(conditions[0]->Actions[0].get()));
}

TEST(FlashButton, HandlerErrorsAtTheirPlaces) {
    TFlashMovie movie(0, 0, 100, 100, 12.0f);
    TFlashButton* button = movie.AddButton();
    try {
        button->AddActions("on (release) { }\nonClipEvent (load) { }\non (hover) { }", "b.as");
        FAIL() << "compiled";
    } catch (const CompileError& error) {
        ASSERT_EQ(error.Problems().size(), 2u);
        EXPECT_EQ(error.Problems()[0].Line, 2);
        EXPECT_NE(error.Problems()[0].Message.find("onClipEvent"), std::string::npos);
        EXPECT_EQ(error.Problems()[1].Line, 3);
        EXPECT_EQ(error.Problems()[1].Column, 5);
    }
    // The valid release handler is not kept either: a source with any error adds no conditions at
    // all.
    EXPECT_TRUE(button->Button.Conditions.empty());
}

TEST(FlashButton, WritesAfterItsCharactersWithItsSounds) {
    TFlashMovie movie(0, 0, 100, 100, 12.0f);
    TFlashShape* up = Square(movie);
    TFlashButton* button = movie.AddButton();
    // A record without a state would never be shown, so AddRecord refuses it at once.
    EXPECT_THROW(button->AddRecord(0, up, 1), UsageError);
    // The same shape serves as the up picture and as the hit area, the part of the button that
    // answers the mouse.
    button->AddRecord(buttonStateUp | buttonStateHitTest, up, 1);
    button->AddCondition(condOverDownToOverUp).Actions.push_back(std::make_unique<TSWFActionStop>());
    movie.PlaceObject(button, 1);
    movie.ShowFrame();
    movie.BuildBody();
    EXPECT_EQ(Codes(movie), (std::vector<uint16_t>{tagDefineShape, tagDefineButton2, tagPlaceObject2, tagShowFrame, tagEnd}));
    EXPECT_EQ(movie.Version, 5);

    // The same objects are built again in the older form. The release condition added above is the
    // one that form can express, so this build passes.
    button->AsDefineButton = true;
    movie.BuildBody();
    EXPECT_EQ(Codes(movie)[1], tagDefineButton);
    // This condition has no actions and is still refused, and not until the body is built.
    button->AddCondition(condIdleToOverUp);
    EXPECT_THROW(movie.BuildBody(), ValueError);  // the first form runs only on release

    // A button that shows a character written after it.
    TFlashMovie late(0, 0, 100, 100, 12.0f);
    TFlashButton* early = late.AddButton();
    TFlashShape* after = Square(late);
    // AddRecord accepts the later shape; the order of characters is checked in BuildBody, where
    // the button would be written before the shape it shows.
    early->AddRecord(buttonStateUp, after, 1);
    EXPECT_THROW(late.BuildBody(), UsageError);
}

// Filters, a blend mode or caching make a placement a PlaceObject3 and the
// movie version 8; without them it stays a PlaceObject2.
TEST(StageEffects, PlaceObject3OnlyWhenUsed) {
    TFlashMovie movie(0, 0, 100, 100, 12.0f);
    TFlashShape* shape = Square(movie);
    movie.PlaceObject(shape, 1);
    // The pointer is kept so that this placement can be changed between builds, while the one at
    // depth 1 stays as it was.
    TFlashPlaceObject* blended = movie.PlaceObject(shape, 2);
    movie.ShowFrame();
    movie.BuildBody();
    EXPECT_EQ(Codes(movie), (std::vector<uint16_t>{tagDefineShape, tagPlaceObject2, tagPlaceObject2, tagShowFrame, tagEnd}));
    EXPECT_EQ(movie.Version, 5);
    blended->BlendMode = blendDifference;
    // Each build writes the body afresh. The blend mode at depth 2 raises the version to 8, and
    // that in turn puts FileAttributes in front, so the version has to be known before the first
    // tag is written.
    movie.BuildBody();
    EXPECT_EQ(Codes(movie), (std::vector<uint16_t>{tagFileAttributes, tagDefineShape, tagPlaceObject2, tagPlaceObject3,
                                                   tagShowFrame, tagEnd}));
    EXPECT_EQ(movie.Version, 8);
    // The field takes any number; the range is checked on writing, and the message names the depth
    // to tell this placement from the other one.
    blended->BlendMode = 40;
    try {
        movie.BuildBody();
        FAIL() << "blend mode 40 was written";
    } catch (const ValueError& error) {
        EXPECT_NE(std::string(error.what()).find("PlaceObject3 (depth 2)"), std::string::npos) << error.what();
    }
}

// Two drawings of the same records make a morph shape; drawings that differ
// in their records or styles are refused, naming the difference.
TEST(FlashMorphShape, PairsTwoDrawings) {
    TFlashMovie movie(0, 0, 100, 100, 12.0f);
    TFlashShape start, end;
    start.SetFill(start.AddSolidFill(MakeRGBA(255, 0, 0, 255)));
    start.Rectangle(0, 0, 100, 100);
    end.SetFill(end.AddSolidFill(MakeRGBA(0, 0, 255, 255)));
    end.Rectangle(200, 0, 100, 100);
    // The two drawings stay outside the movie: the expected list holds a DefineMorphShape and no
    // DefineShape. They differ in place and colour but have the same edges, which is what pairing
    // needs.
    TFlashMorphShape* morph = movie.AddMorphShape(start, end);
    EXPECT_EQ(morph->Tag().TagID, tagDefineMorphShape);
    // The ratio runs from 0 to 65535, so 32768 shows the shape about halfway between the two
    // drawings.
    movie.PlaceObject(morph, 1)->SetRatio(32768);
    movie.ShowFrame();
    movie.BuildBody();
    EXPECT_EQ(Codes(movie), (std::vector<uint16_t>{tagDefineMorphShape, tagPlaceObject2, tagShowFrame, tagEnd}));
    EXPECT_EQ(movie.Version, 5);

    TFlashShape triangle;
    triangle.SetFill(triangle.AddSolidFill(MakeRGBA(0, 0, 255, 255)));
    // Three edges cannot be paired with the four of the rectangle.
    triangle.Polygon({{0, 0}, {100, 0}, {50, 50}});
    EXPECT_THROW(movie.AddMorphShape(start, triangle), ValueError);
    TFlashShape round;
    round.SetFill(round.AddSolidFill(MakeRGBA(0, 0, 255, 255)));
    // The rounded corners add curves where the start has straight edges alone.
    round.RoundedRectangle(0, 0, 100, 100, 10);
    EXPECT_THROW(movie.AddMorphShape(start, round), ValueError);
    TFlashShape gradient;
    gradient.SetFill(gradient.AddLinearGradient({{0, MakeRGBA(0, 0, 0, 255)}, {255, MakeRGBA(255, 255, 255, 255)}}, 0, 0, 100, 100));
    // The edges match those of the start, so the kind of fill is the one difference left to
    // report. Styles are numbered from 1 in the message.
    gradient.Rectangle(0, 0, 100, 100);
    try {
        movie.AddMorphShape(start, gradient);
        FAIL() << "a solid fill was paired with a gradient";
    } catch (const ValueError& error) {
        EXPECT_NE(std::string(error.what()).find("fill style 1"), std::string::npos) << error.what();
    }

    TFlashShape capped, cappedEnd;
    TLineOptions square;
    // Cap styles have no place in DefineMorphShape, so square caps call for DefineMorphShape2 and
    // with it version 8. The widths, 20 and 40, may differ because a morph runs between them.
    square.StartCap = square.EndCap = capSquare;
    capped.SetLineStyle(capped.AddLineStyle(20, MakeRGBA(0, 0, 0, 255), square));
    capped.Edges().MoveTo(0, 0);
    capped.Edges().LineTo(100, 0);
    cappedEnd.SetLineStyle(cappedEnd.AddLineStyle(40, MakeRGBA(0, 0, 0, 255), square));
    cappedEnd.Edges().MoveTo(0, 50);
    cappedEnd.Edges().LineTo(100, 50);
    EXPECT_EQ(movie.AddMorphShape(capped, cappedEnd)->Tag().TagID, tagDefineMorphShape2);
    movie.BuildBody();
    EXPECT_EQ(movie.Version, 8);
}

}  // namespace
}  // namespace marblewick
