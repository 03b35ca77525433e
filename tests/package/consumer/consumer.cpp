// A program of a library user: two frames on a coloured stage, the first
// labelled, saved compressed to the path given.
#include <marblewick/marblewick.h>

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: consumer OUT.swf\n";
        return 2;
    }
    try {
        marblewick::TFlashMovie movie(0, 0, 4000, 3000, 12.0f);
        movie.SetCompressed(true);
        movie.SetBackgroundColor(marblewick::MakeRGBA(10, 20, 30, 255));
        movie.PendingFrameLabel = "start";
        movie.ShowFrame(2);
        movie.BuildBody();
        movie.SaveToFile(argv[1]);
    } catch (const marblewick::StreamError& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    std::cout << "marblewick " << MARBLEWICK_VERSION << "\n";
    return 0;
}
