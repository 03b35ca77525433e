// A frame script and a stream sound: the movie plays an MP3 or WAVE file as
// it runs, and its first frame traces a line and sets a variable.
//
// usage: script_and_sound SOUND.(mp3|wav) OUT.swf
#include <marblewick/marblewick.h>

#include <iostream>
#include <memory>

using namespace marblewick;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: script_and_sound SOUND.(mp3|wav) OUT.swf\n";
        return 2;
    }
    try {
        TFlashMovie movie(0, 0, 11000, 8000, 12.0f);
        movie.SetCompressed(true);

        TFlashSound& sound = movie.GetStreamSound();
        sound.LoadFromFile(argv[1]);  // copied, never re-encoded
        sound.Loop = false;

        // trace("sound started"); status = "playing";
        TFlashActionScript* script = movie.AddActionScript();
        auto message = std::make_unique<TSWFActionPush>();
        message->AddValue(std::string("sound started"));
        script->Actions().push_back(std::move(message));
        script->Actions().push_back(std::make_unique<TSWFActionTrace>());
        auto assignment = std::make_unique<TSWFActionPush>();
        assignment->AddValue(std::string("status"));
        assignment->AddValue(std::string("playing"));
        script->Actions().push_back(std::move(assignment));
        script->Actions().push_back(std::make_unique<TSWFActionSetVariable>());

        // One frame for every block of sound the stream needs.
        movie.ShowFrame(static_cast<uint16_t>(sound.StreamBlockCount(movie.GetFrameRate())));
        movie.BuildBody();
        movie.SaveToFile(argv[2]);
        std::cout << "wrote " << argv[2] << ": " << movie.FrameCount << " frames\n";
    } catch (const Error& error) {
        std::cerr << "script_and_sound: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
