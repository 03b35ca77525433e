// The FLV reader and a movie built from what it read: any input gives a
// movie or a FormatError.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "fuzz_support.h"
#include <marblewick/platform/errors.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/movie/flash_video.h>

using namespace marblewick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::InputFile file(data, size, ".flv");
    try {
        TFlashMovie movie(0, 0, 2000, 2000, 12);
        TFlashVideo* video = movie.AddVideo(file.Path());
        TFlashPlaceVideo* place = movie.PlaceVideo(video, 1);
        place->WithSound = video->Source->HasMP3Audio();
        const uint32_t frames = place->FramesNeeded(12);
        movie.ShowFrame(static_cast<uint16_t>(std::min<uint32_t>(frames, 200)));
        movie.BuildBody();
    } catch (const FormatError&) {
    } catch (const StreamError&) {
    } catch (const ValueError&) {
    }
    return 0;
}
