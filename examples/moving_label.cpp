// A label that moves across the stage over several frames: a static text in
// an embedded font, placed once and moved in every frame after.
//
// usage: moving_label OUT.swf
#include <marblewick/marblewick.h>

#include <iostream>

using namespace marblewick;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: moving_label OUT.swf\n";
        return 2;
    }
    try {
        TFlashMovie movie(0, 0, 11000, 4000, 12.0f);  // twips: 550 x 200 pixels
        movie.SetCompressed(true);
        movie.SetBackgroundColor(MakeRGBA(0xFF, 0xF8, 0xE7, 0xFF));

        TFlashFont* font = movie.AddFont();
        font->Name = "DejaVu Sans";
        font->Size = 600;  // twips
        font->DeviceFont = false;  // glyph outlines go into the movie
        // Dark blue: colours are stated with MakeRGBA (red, green, blue, alpha).
        TFlashText* label = movie.AddText(u"Marblewick", MakeRGBA(0x1F, 0x4E, 0x79, 0xFF), font, 0, 0, 4000, 1000);

        // Frame 1 places the label; frames 2 to 6 move it 1000 twips right.
        for (int frame = 0; frame < 6; ++frame) {
            TFlashPlaceObject* place = movie.PlaceObject(frame == 0 ? label : nullptr, 1);
            place->SetMove(frame > 0);
            place->MoveTo(500 + 1000 * frame, 1500);  // twips: the movie is not in pixel units
            if (frame == 0) movie.PendingFrameLabel = "start";
            movie.ShowFrame();
        }
        movie.BuildBody();
        movie.SaveToFile(argv[1]);
        std::cout << "wrote " << argv[1] << ": " << movie.FrameCount << " frames\n";
    } catch (const Error& error) {
        std::cerr << "moving_label: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
