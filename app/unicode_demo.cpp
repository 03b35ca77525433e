/*
 * Makes a one-frame movie out of a UTF-16 text file, with the text in a dynamic field and the
 * glyph outlines embedded. The input is read and decoded first, then the font file is registered
 * for this process, and the movie is laid out, built and saved while that registration lasts. What
 * is learned on the way, such as the face really used, is returned in a UnicodeDemoResult. A font
 * file that cannot be registered is reported there and does not stop the build.
 */
#include "app/unicode_demo.h"

#include "platform/executable_path.h"
#include <marblewick/platform/file_stream.h>
#include "platform/font_engine.h"
#include <marblewick/swf/movie/flash_font.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/movie/flash_text.h>
#include "swf/movie/font_reader.h"
#include <marblewick/swf/movie/place_object.h>

namespace marblewick {
namespace {

// A font file made available to this process while the demo builds.
class PrivateFont {
public:
    explicit PrivateFont(const std::string& path) : path_(path) {
        registered_ = !path.empty() && IsRegularFile(path) && FontEngine::Instance().RegisterPrivateFont(path);
    }
    // Removes only what the constructor registered, so a missing or refused file leaves the engine
    // alone.
    ~PrivateFont() {
        if (registered_) FontEngine::Instance().RemovePrivateFont(path_);
    }
    // A copy would remove the same registration a second time when destroyed.
    PrivateFont(const PrivateFont&) = delete;
    PrivateFont& operator=(const PrivateFont&) = delete;
    bool Registered() const { return registered_; }

private:
    std::string path_;
    bool registered_ = false;
};

}  // namespace

std::u16string DecodeUnicodeInput(std::span<const uint8_t> bytes) {
    std::u16string text;
    // Without this, the unsigned subtraction below would wrap for 0 or 1 bytes and give a huge
    // count. With 7 bytes it gives (7 - 2) / 2 = 2 units.
    if (bytes.size() < 2) return text;
    const size_t units = (bytes.size() - 2) / 2;
    text.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        text += static_cast<char16_t>(bytes[2 + 2 * i] | (bytes[3 + 2 * i] << 8));
    }
    return text;
}

std::string DefaultDemoOutputPath() { return ExecutableDirectory() + "UnicodeDemo.swf"; }

UnicodeDemoResult BuildUnicodeDemo(const UnicodeDemoOptions& options) {
    UnicodeDemoResult result;
    result.OutputPath = options.OutputPath.empty() ? DefaultDemoOutputPath() : options.OutputPath;
    const std::vector<uint8_t> input = ReadWholeFile(options.InputPath);
    result.InputTooShort = input.size() < 2;
    const std::u16string text = DecodeUnicodeInput(input);
    result.TextUnits = text.size();

    // Declared before the movie and so destroyed after it; the font lookup for FaceUsed at the end
    // also needs the registration.
    const PrivateFont privateFont(options.FontFile);
    result.FontRegistered = privateFont.Registered();

    TFlashMovie movie(0, 0, 10000, 5000, 12.0f);
    // The size above was in twips (500 x 250 pixels); the field's coordinates below are in pixels.
    movie.SetPixelUnits(true);
    movie.SetCompression(options.Lzma ? SwfCompression::Lzma : SwfCompression::Zlib);
    movie.Protect = options.Protect;
    movie.Password = options.Password;
    TFlashFont* font = movie.AddFont();
    font->Name = options.Face;
    font->Size = 300;
    font->DeviceFont = false;
    font->SetLayout(true);
    TFlashText* field = movie.AddDynamicText("textedit", text, 0xFF000000, font, 10, 10, 490, 240);
    field->Multiline = true;
    field->Border = true;
    field->WordWrap = true;
    movie.PlaceObject(field, 1);
    movie.ShowFrame(1);
    // Set only when there is a callback, since calling an empty std::function throws.
    if (options.OnProgress) movie.OnProgress = [&](TFlashMovie&, int percent) { options.OnProgress(percent); };
    movie.BuildBody();
    movie.SaveToFile(result.OutputPath);

    result.Glyphs = font->CharCount();
    result.Version = movie.Version;
    // The face the glyphs came from; an empty text loads none, and then the
    // face is the one the font would use.
    result.FaceUsed =
        font->LoadedFace.empty() ? SelectedFont(MakeLogFont(*font), font->CharUnits()).FamilyName() : font->LoadedFace;
    return result;
}

}  // namespace marblewick
