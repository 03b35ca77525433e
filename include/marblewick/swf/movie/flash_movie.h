// TFlashMovie: the movie builder. It hands out character IDs, keeps the
// ordered list of everything the body holds, closes frames, and writes the
// body with the file version raised to what its objects need.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <marblewick/swf/core/geometry_records.h>
#include <marblewick/swf/core/swf_stream.h>
#include <marblewick/swf/movie/flash_object.h>

namespace marblewick {

class TFlashActionScript;
class TFlashButton;
class TFlashMorphShape;
class TFlashFont;
class TFlashImage;
class TFlashShape;
class TFlashSprite;
class TFlashPlaceObject;
class TFlashPlaceVideo;
class TFlashVideo;
class TFlashSound;
class TFlashText;

class TFlashMovie : public TBasedSWFStream {
public:
    // Called before each object is written with the share done, 1..100.
    using ProgressHandler = std::function<void(TFlashMovie& movie, int percent)>;

    // Units: the frame rectangle, matrices, a font's Size and Bounds() are
    // always twips (1/20 pixel). Shapes and their edges, line widths, text
    // rectangles and the positions of MoveTo follow the unit mode: pixels
    // after SetPixelUnits(true), twips otherwise.
    //
    // Colours: every method that takes a colour takes a TSWFRGBAValue,
    // stated with MakeRGBA(red, green, blue, alpha); red is its lowest byte,
    // so 0xFF1F4E79 is not the 0xAARRGGBB of other tools.
    //
    // The frame rectangle is in twips whatever the unit mode.
    TFlashMovie(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax, float frameRate);
    ~TFlashMovie() override;

    // Adds an object to the body list (appended, or inserted at
    // InsertPosition in insert mode) and returns it.
    TBasedSWFObject* AddObject(std::unique_ptr<TBasedSWFObject> object);
    // A new embedded font with the next character ID, owned by the movie.
    TFlashFont* AddFont();
    // A static text over a font, in the rectangle (pixels in pixel-unit
    // mode); color from MakeRGBA.
    TFlashText* AddText(const std::u16string& text, uint32_t color, TFlashFont* font, int32_t left, int32_t top,
                        int32_t right, int32_t bottom);
    // A text field bound to a variable.
    TFlashText* AddDynamicText(const std::string& variableName, const std::u16string& text, uint32_t color,
                               TFlashFont* font, int32_t left, int32_t top, int32_t right, int32_t bottom);
    // A new shape with the next character ID, owned by the movie; it writes
    // its shape tag where it stands in the list.
    TFlashShape* AddShape();
    // A bitmap from a PNG or JPEG file, with the next character ID, owned by
    // the movie. Throws as TFlashImage::LoadFromFile does.
    TFlashImage* AddImage(const std::string& fileName);
    // A bitmap from 8-bit RGBA pixels; throws as TFlashImage::SetPixels does.
    TFlashImage* AddImage(uint32_t width, uint32_t height, std::vector<uint8_t> rgba);
    // A movie clip with the next character ID, owned by the movie; build its
    // frames, then place it.
    TFlashSprite* AddSprite();
    // Places a character at a depth; takes no character ID.
    TFlashPlaceObject* PlaceObject(TFlashIDObject* character, uint16_t depth);
    // An event sound from a WAVE or MP3 file, with the next character ID,
    // owned by the movie; it writes a DefineSound where it stands in the list.
    // Throws as TFlashSound::LoadFromFile does.
    TFlashSound* AddSound(const std::string& fileName);
    // Adds a StartSound tag that plays the event sound in the current frame.
    void StartSound(const TFlashSound& sound);
    // The movie's stream sound, created on first call with Loop on; the
    // caller loads a file into it. Its head is written at the start of the
    // body and one block before every ShowFrame.
    TFlashSound& GetStreamSound();
    TFlashSound* StreamSound() { return streamSound_.get(); }
    // A video character from an FLV file, with the next character ID; it
    // writes its DefineVideoStream where it stands in the list. Throws as
    // TFLVSource does.
    TFlashVideo* AddVideo(const std::string& fileName);
    // Places a video at a depth: the placement joins VideoPlacements, whose
    // frame steps write the video's frames (and sound) before every
    // ShowFrame.
    TFlashPlaceVideo* PlaceVideo(TFlashVideo* video, uint16_t depth);
    // A frame script, written as a DoAction where it stands in the list;
    // the caller fills its actions.
    TFlashActionScript* AddActionScript();
    // A frame script compiled from ActionScript source for the movie's
    // Version as it stands (set it first); throws CompileError, adding
    // nothing, for a source with errors.
    TFlashActionScript* AddActionScript(std::string_view source, const std::string& sourceName = "script");
    // A morph shape from two drawings of the same records, with the next
    // character ID, owned by the movie; throws as
    // TFlashMorphShape::SetShapes does, adding nothing. Place it and set
    // the placement's ratio (0 the start, 65535 the end).
    TFlashMorphShape* AddMorphShape(const TFlashShape& start, const TFlashShape& end);
    // A new button with the next character ID, owned by the movie; give it
    // records and actions, then place it like any character.
    TFlashButton* AddButton();
    // Takes what stands at the depth off the display list in the current
    // frame (a RemoveObject2). Writing refuses a depth that holds nothing
    // at that point (UsageError).
    void RemoveObject(uint16_t depth);
    // Exports a character under a name, so that a script's
    // attachMovie(name, ...) finds it: an ExportAssets where it stands in
    // the list. A name exported twice, or an empty one, is refused
    // (UsageError).
    void ExportAs(const TFlashIDObject& character, const std::string& name);
    // Actions that set up a sprite once, before its first placement runs
    // (a DoInitAction), compiled from source for the movie's version as it
    // stands (6 or later). Throws CompileError, adding nothing, for a source
    // with errors.
    void AddInitActions(const TFlashIDObject& sprite, std::string_view source,
                        const std::string& sourceName = "init");
    // Closes count frames (0 counts as 1), after the pending label and object.
    void ShowFrame(uint16_t count = 1);
    // The background colour, created on first call; every call switches the
    // SetBackgroundColor tag on.
    TSWFRGB& GetBackgroundColor();
    // The background colour from MakeRGBA (its alpha is not stored).
    void SetBackgroundColor(TSWFRGBAValue color);
    TFlashFontList& Fonts();
    TFlashTextList& Texts();
    // The next character ID for a font or text.
    uint16_t TakeCharacterID() { return NextCharacterID++; }

    // Writes every tag for the version the movie's content needs, which it
    // settles first (Version is raised to it). Throws UsageError for a
    // placement of a character that is not written before it in this movie.
    void BuildBody() override;
    // Raises Version to what the content needs and returns it.
    uint8_t SettleVersion();

    bool InsertMode = false;
    bool HasBackgroundColor = false;
    bool HasStreamSound = false;
    uint16_t NextCharacterID = 1;
    int32_t CurrentFrame = 0;
    std::unique_ptr<TBasedSWFObject> PendingObject;  // moved into Objects by ShowFrame
    std::string PendingFrameLabel;
    std::vector<std::unique_ptr<TBasedSWFObject>> Objects;
    ProgressHandler OnProgress;
    // A Protect tag follows the stream-sound head; with a password, it holds
    // the password's MD5-crypt hash (never the password). A password
    // switches protection on.
    std::string Password;
    bool Protect = false;
    // An XML description of the movie (RDF), written as a Metadata tag at
    // the start of the body when not empty.
    std::string Metadata;
    // The FileAttributes flag that lets a movie played from disk reach the
    // network instead of local files. Movies of version 8 and later start
    // with FileAttributes whatever it is.
    bool UseNetwork = false;
    std::vector<std::unique_ptr<TFlashPlaceVideo>> VideoPlacements;
    int32_t InsertPosition = 0;

private:
    void WriteObject(TBasedSWFObject& object, TBitsEngine& engine, uint16_t& frames);
    void CheckPlacement(const TFlashPlaceObject& placement, const std::set<const TFlashIDObject*>& written,
                        uint16_t frame) const;

    std::unique_ptr<TSWFRGB> backgroundColor_;
    std::unique_ptr<TFlashSound> streamSound_;
    std::unique_ptr<TFlashFontList> fonts_;
    std::unique_ptr<TFlashTextList> texts_;
    std::set<std::string> exportNames_;
};

}  // namespace marblewick
