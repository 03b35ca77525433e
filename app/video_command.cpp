/*
 * Wraps an FLV in a movie that takes its size and, by default, its frame rate from the video. The
 * movie therefore starts with provisional values, the FLV is loaded through AddVideo(), and the
 * real size and rate are set from its source before the frames are counted. The placement, knowing
 * whether sound goes along, tells how many frames are needed; they are shown, built and saved in
 * that order. An FLV without a frame or a picture size is refused before anything is saved.
 */
#include "app/video_command.h"

#include <cmath>
#include <stdexcept>

#include "app/command_line.h"
#include <marblewick/platform/errors.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/movie/flash_video.h>

namespace marblewick {
namespace {

constexpr const char* kVideoHelp =
    "usage: marblewick video INPUT.flv --output OUT.swf [--loop] [--no-sound] [--frame-rate N] [--plain|--lzma]\n"
    "                        [--protect] [--password-file FILE]\n"
    "\n"
    "Writes a movie (compressed) the size of the video that shows INPUT.flv, one\n"
    "frame per video frame, the video placed at depth 1 and its MP3 audio as the\n"
    "movie's stream sound. The frames are copied, never re-encoded: the FLV must\n"
    "hold Sorenson H.263, screen video, On2 VP6 (with or without alpha; version\n"
    "8) or screen video 2 (H.264 cannot be carried in a SWF VideoFrame) and,\n"
    "unless --no-sound, MP3 audio at 11025, 22050 or 44100 Hz or none. When the sound outlasts the video, the movie goes on until every\n"
    "sample is carried.\n"
    "\n"
    "  --output FILE     the movie to write (required)\n"
    "  --loop            the video starts again after its last frame\n"
    "  --no-sound        leave the audio out\n"
    "  --frame-rate N    frames per second, above 0 and below 256 (default: the\n"
    "                    FLV's own, from its metadata or its timestamps; else 12)\n"
    "  --plain           write an uncompressed (\"FWS\") movie\n";

constexpr const char* kVideoHelpEnd =
    "  --help            show this help\n"
    "\n"
    "Exit codes: 0 written; 1 nothing written (unreadable or malformed FLV, video\n"
    "or sound SWF cannot carry, bad arguments).\n";

std::string VideoHelp() { return std::string(kVideoHelp) + kLzmaHelp + kProtectHelp + kVideoHelpEnd; }

struct VideoOptions : MovieCommandOptions {
    bool Loop = false;
    bool NoSound = false;
};

// Leaves FrameRate alone when the option is absent, unlike a parser that fills in a default:
// RunVideo() takes 0 as "not given" and turns to the FLV's rate.
std::string ParseVideoArgs(const std::vector<std::string>& args, VideoOptions& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string error;
        if (TakeMovieOption(args, i, options, error)) {
            if (!error.empty()) return error;
        } else if (args[i] == "--loop") {
            options.Loop = true;
        } else if (args[i] == "--no-sound") {
            options.NoSound = true;
        } else {
            return "unknown option " + args[i];
        }
    }
    return CheckMovieOptions(options);
}

}  // namespace

int RunVideo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h") {
            out << VideoHelp();
            return 0;
        }
    }
    VideoOptions options;
    if (const std::string problem = ParseVideoArgs(args, options); !problem.empty()) {
        err << "marblewick video: " << problem << "\n\n" << VideoHelp();
        return 1;
    }
    try {
        // A size of one pixel and a rate of 12 only hold the place until the FLV has been read.
        TFlashMovie movie(0, 0, 20, 20, 12.0f);
        TFlashVideo* video = movie.AddVideo(options.Input);
        // Refers to an object reached through the video, so it is used only while the movie lives.
        const TFLVSource& source = *video->Source;
        if (source.VideoFrameCount() == 0) {
            err << "marblewick video: " << options.Input << ": no video frame\n";
            return 1;
        }
        if (source.Width == 0 || source.Height == 0) {
            err << "marblewick video: " << options.Input << ": the picture size is stated nowhere\n";
            return 1;
        }
        // The movie takes the video's size and, unless given, its rate.
        float rate = options.FrameRate;
        // The order is the option, then the FLV's rate, then 12. An FLV at 25 gives 25 without
        // --frame-rate and 30 with --frame-rate 30; one that yields no rate gives 12.
        if (rate == 0) rate = source.FrameRate > 0 ? static_cast<float>(source.FrameRate) : 12.0f;
        movie.SetFrameRate(rate);
        // Frame sizes are in twips, so a 320 x 240 video gives 6400 x 4800.
        movie.FrameSize = TRect{0, 0, int32_t{source.Width} * 20, int32_t{source.Height} * 20};
        movie.SetCompression(ChosenCompression(options));
        movie.Protect = options.Protection.Protect;
        movie.Password = ProtectPassword(options.Protection);
        // An AudioFormat of 0xFF stands for an FLV without audio; the summary line uses the same
        // flag, so it mentions MP3 frames only when they were carried.
        const bool withSound = !options.NoSound && source.AudioFormat != 0xFF;
        TFlashPlaceVideo* place = movie.PlaceVideo(video, 1);
        place->Loop = options.Loop;
        // Set before FramesNeeded(), because sound that outlasts the video adds frames.
        place->WithSound = withSound;
        // Counted at the movie's rate, so SetFrameRate() has to come first; a later change of rate
        // would leave the count wrong for the sound.
        const uint32_t frames = place->FramesNeeded(movie.GetFrameRate());
        // ShowFrame() gets a uint16_t, in which 65536 would become 0. At 25 frames per second the
        // limit is reached after about 43 minutes.
        if (frames > UINT16_MAX) {
            err << "marblewick video: " << options.Input << " needs " << frames << " frames; a movie holds at most 65535\n";
            return 1;
        }
        movie.ShowFrame(static_cast<uint16_t>(frames));
        // The body is about the size of the input: room for it at once, so
        // that it is not moved as it grows.
        ReserveBodyFor(movie, options.Input);
        movie.BuildBody();
        movie.SaveToFile(options.Output);
        out << "wrote " << options.Output << ": version " << int(movie.Version) << ", " << movie.FrameCount
            << " frames at " << movie.GetFrameRate() << " per second, " << source.Width << " x " << source.Height
            << ", " << source.VideoFrameCount() << " video frames";
        if (withSound) out << ", " << source.AudioFrameCount() << " MP3 frames at " << source.MP3SampleRate() << " Hz";
        out << "\n";
        return 0;
    } catch (const Error& error) {
        // Errors from loading, building and saving all end here and fall through to the exit code
        // 1 below.
        err << ErrorLine("video", "", error);
    }
    return 1;
}

}  // namespace marblewick
