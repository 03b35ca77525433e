/*
 * Turns one sound file into a movie in a single pass. The arguments fill a SoundOptions, the input
 * is loaded into a TFlashMovie as either an event sound or the stream sound, and that sound's
 * block count at the movie's rate decides how many frames are shown. The body is built only after
 * the frames exist, and saving comes last, so a refusal on the way leaves the output path
 * untouched. Failures go to err with exit code 1, the summary and the requested help to out with
 * 0.
 */
#include "app/sound_command.h"

#include <cmath>
#include <stdexcept>

#include "app/command_line.h"
#include <marblewick/platform/errors.h>
#include <marblewick/swf/movie/flash_sound.h>
#include <marblewick/swf/movie/flash_movie.h>

namespace marblewick {
namespace {

constexpr const char* kSoundHelp =
    "usage: marblewick sound INPUT --output OUT.swf [--event] [--frame-rate N] [--loop] [--plain|--lzma]\n"
    "                        [--protect] [--password-file FILE]\n"
    "\n"
    "Writes a movie (550 x 400 pixels, compressed) that plays INPUT, an MP3 (.mp3)\n"
    "or WAVE (.wav) file, once through. The sound is copied, never re-encoded: MP3\n"
    "frames as they are, WAVE samples as 8- or 16-bit PCM. SWF states only the\n"
    "rates 5512, 11025, 22050 and 44100 Hz; other rates are refused.\n"
    "\n"
    "By default the sound is the movie's stream sound: one block per frame, and as\n"
    "many frames as it takes to carry every sample. With --event it is an event\n"
    "sound (a DefineSound started by a StartSound tag in the first frame), over as\n"
    "many frames as its stream would take.\n"
    "\n"
    "  --output FILE     the movie to write (required)\n"
    "  --event           write an event sound instead of a stream sound\n"
    "  --frame-rate N    frames per second, above 0 and below 256 (default 12)\n"
    "  --loop            let the stream sound loop when the movie does (stream sound\n"
    "                    only; without it the stream stops at the end of the sound)\n"
    "  --plain           write an uncompressed (\"FWS\") movie\n";

// Kept apart from the first half because SoundHelp() puts the option texts shared with other
// commands between the two, so that all options read as one list.
constexpr const char* kSoundHelpEnd =
    "  --help            show this help\n"
    "\n"
    "Exit codes: 0 written; 1 nothing written (unreadable input, a file that is not\n"
    "WAVE or MP3, a sound SWF cannot carry, bad arguments).\n";

std::string SoundHelp() { return std::string(kSoundHelp) + kLzmaHelp + kProtectHelp + kSoundHelpEnd; }

struct SoundOptions : MovieCommandOptions {
    bool Event = false;
    bool Loop = false;
};

// Parses the arguments into options; an error message when they are wrong.
std::string ParseSoundArgs(const std::vector<std::string>& args, SoundOptions& options) {
    // Set before the loop so that --frame-rate can replace it.
    options.FrameRate = 12.0f;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string error;
        // True means the argument was a shared option, and error then tells whether it was used
        // wrongly. Only on false is the argument compared with this command's own options.
        if (TakeMovieOption(args, i, options, error)) {
            if (!error.empty()) return error;
        } else if (args[i] == "--event") {
            options.Event = true;
        } else if (args[i] == "--loop") {
            options.Loop = true;
        } else {
            return "unknown option " + args[i];
        }
    }
    // Checked after the loop, so the two options are refused together in whichever order they
    // came.
    if (options.Event && options.Loop) return "--loop applies to the stream sound; an event sound plays once per start";
    return CheckMovieOptions(options);
}

std::string Describe(const TFlashSound& sound) {
    // Is16Bit counts only when the format is not MP3. An 8-bit mono WAVE of two seconds at 11025
    // Hz gives "8-bit PCM, 11025 Hz, mono, 22050 samples".
    const char* format = sound.Format == soundMP3 ? "MP3" : (sound.Is16Bit ? "16-bit PCM" : "8-bit PCM");
    return std::string(format) + ", " + std::to_string(sound.SampleRate) + " Hz, " +
           (sound.Stereo ? "stereo" : "mono") + ", " + std::to_string(sound.SampleCount) + " samples";
}

}  // namespace

int RunSound(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Looked for before any parsing, so help wins over wrong or absent arguments and still exits
    // with 0.
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h") {
            out << SoundHelp();
            return 0;
        }
    }
    SoundOptions options;
    if (const std::string problem = ParseSoundArgs(args, options); !problem.empty()) {
        err << "marblewick sound: " << problem << "\n\n" << SoundHelp();
        return 1;
    }
    try {
        // The size is in twips, 20 to a pixel: 11000 / 20 = 550 and 8000 / 20 = 400.
        TFlashMovie movie(0, 0, 11000, 8000, options.FrameRate);
        movie.SetCompression(ChosenCompression(options));
        movie.Protect = options.Protection.Protect;
        movie.Password = ProtectPassword(options.Protection);
        const TFlashSound* sound = nullptr;
        uint32_t frames = 1;
        if (options.Event) {
            TFlashSound* event = movie.AddSound(options.Input);
            // Started before ShowFrame() below, which puts the start in the first frame.
            movie.StartSound(*event);
            // An event sound needs no blocks, but the count it would have as a stream makes the
            // movie last as long as the sound.
            frames = event->StreamBlockCount(movie.GetFrameRate());
            sound = event;
        } else {
            TFlashSound& stream = movie.GetStreamSound();
            stream.LoadFromFile(options.Input);
            stream.Loop = options.Loop;
            frames = stream.StreamBlockCount(movie.GetFrameRate());
            sound = &stream;
        }
        // Must come before the cast to uint16_t in the ShowFrame() call, where 65536 would wrap to
        // 0. At 12 frames per second the limit is about 91 minutes of sound.
        if (frames > UINT16_MAX) {
            err << "marblewick sound: " << options.Input << " needs " << frames
                << " frames at this frame rate; a movie holds at most 65535\n";
            return 1;
        }
        movie.ShowFrame(static_cast<uint16_t>(frames));
        // The body is about the size of the input: room for it at once, so
        // that it is not moved as it grows.
        ReserveBodyFor(movie, options.Input);
        movie.BuildBody();
        movie.SaveToFile(options.Output);
        out << "wrote " << options.Output << ": version " << int(movie.Version) << ", " << movie.FrameCount
            << " frames, " << (options.Event ? "event" : "stream") << " sound (" << Describe(*sound) << ")\n";
        return 0;
    } catch (const Error& error) {
        err << ErrorLine("sound", "", error);
    }
    return 1;
}

}  // namespace marblewick
