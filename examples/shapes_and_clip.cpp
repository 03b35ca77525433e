// Drawing on the stage: a gradient backdrop, a picture made from pixels as a
// bitmap fill, and a movie clip of three frames that spins a square on its
// own timeline.
//
// usage: shapes_and_clip OUT.swf
#include <marblewick/marblewick.h>

#include <iostream>

using namespace marblewick;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: shapes_and_clip OUT.swf\n";
        return 2;
    }
    try {
        TFlashMovie movie(0, 0, 8000, 6000, 6.0f);  // twips: 400 x 300 pixels
        movie.SetCompressed(true);
        movie.SetPixelUnits(true);                  // from here on, coordinates are pixels

        // A rounded backdrop, sky blue at the top to white at the bottom
        // (the gradient turned 90 degrees), with a dark outline.
        TFlashShape* backdrop = movie.AddShape();
        backdrop->SetFill(backdrop->AddLinearGradient(
            {{0, MakeRGBA(0x87, 0xCE, 0xEB, 0xFF)}, {255, MakeRGBA(0xFF, 0xFF, 0xFF, 0xFF)}}, 10, 10, 380, 280, 90));
        backdrop->SetLineStyle(backdrop->AddLineStyle(3, MakeRGBA(0x1F, 0x4E, 0x79, 0xFF)));
        backdrop->RoundedRectangle(10, 10, 380, 280, 20);
        movie.PlaceObject(backdrop, 1);

        // A 4 x 4 checkerboard picture, tiled without smoothing over a square.
        std::vector<uint8_t> pixels;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const uint8_t v = (x + y) % 2 ? 0x30 : 0xF0;
                pixels.insert(pixels.end(), {v, v, v, 255});
            }
        }
        TFlashImage* checker = movie.AddImage(4, 4, pixels);
        TFlashShape* board = movie.AddShape();
        board->SetFill(board->AddBitmapFill(*checker, 40, 40, fillNonSmoothedRepeatingBitmap));
        board->Rectangle(40, 40, 80, 80);
        movie.PlaceObject(board, 2);

        // A movie clip: three frames, a square at three angles.
        std::vector<TFlashShape*> poses;
        for (int pose = 0; pose < 3; ++pose) {
            TFlashShape* square = movie.AddShape();
            square->SetFill(square->AddSolidFill(MakeRGBA(0xE0, 0x40, 0x40, 0xC0)));
            const int d = 10 * pose;  // each pose moves the corners round
            square->Polygon({{-30 + d, -30}, {30, -30 + d}, {30 - d, 30}, {-30, 30 - d}});
            poses.push_back(square);
        }
        TFlashSprite* spinner = movie.AddSprite();
        for (int pose = 0; pose < 3; ++pose) {
            TFlashPlaceObject* place = spinner->PlaceObject(poses[pose], 1);
            place->SetMove(pose > 0);
            if (pose == 0) spinner->PendingFrameLabel = "spin";
            spinner->ShowFrame();
        }
        TFlashPlaceObject* clip = movie.PlaceObject(spinner, 3);
        clip->MoveTo(280, 150);  // pixels, as the movie's units are

        movie.ShowFrame();
        movie.BuildBody();
        movie.SaveToFile(argv[1]);
        std::cout << "wrote " << argv[1] << ": version " << int(movie.Version) << "\n";
    } catch (const Error& error) {
        std::cerr << "shapes_and_clip: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
