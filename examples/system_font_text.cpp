// A text field in a system font: the glyphs of the characters used come
// from the installed face, embedded as outlines, so the movie shows the
// text the same everywhere.
//
// usage: system_font_text OUT.swf [FACE]
#include <marblewick/marblewick.h>

#include <iostream>

using namespace marblewick;

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: system_font_text OUT.swf [FACE]\n";
        return 2;
    }
    try {
        TFlashMovie movie(0, 0, 10000, 5000, 12.0f);  // the frame is always in twips: 500 x 250 pixels
        movie.SetPixelUnits(true);  // the text's rectangle below is in pixels
        movie.SetCompressed(true);

        TFlashFont* font = movie.AddFont();
        font->Name = argc == 3 ? argv[2] : "DejaVu Sans";  // a missing face is substituted
        font->Size = 360;  // twips: 18 pixels
        font->DeviceFont = false;
        font->SetLayout(true);
        TFlashText* field = movie.AddDynamicText("greeting", u"Grüße, Привет, Γειά σου!", MakeRGBA(0, 0, 0, 255), font, 10, 10,
                                                 490, 240);
        field->Multiline = true;
        field->WordWrap = true;
        movie.PlaceObject(field, 1);
        movie.ShowFrame();
        movie.BuildBody();
        movie.SaveToFile(argv[1]);
        std::cout << "wrote " << argv[1] << ": " << font->CharCount() << " glyphs\n";
    } catch (const Error& error) {
        std::cerr << "system_font_text: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
