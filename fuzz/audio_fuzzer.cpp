// The sound file readers behind `probe` and the movie sound: ID3v1, ID3v2,
// the MPEG analysis, the WAVE reader, and the MP3 frame walk. The first byte
// chooses whether the input is an MP3 or a WAVE file.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "app/probe_command.h"
#include "fuzz_support.h"
#include <marblewick/platform/errors.h>
#include <marblewick/swf/movie/flash_sound.h>

using namespace marblewick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const fuzz::InputFile file(data + 1, size - 1, (data[0] & 1) ? ".wav" : ".mp3");
    try {
        ProbeSound(file.Path());
    } catch (const FormatError&) {
    } catch (const StreamError&) {
    } catch (const ArithmeticError&) {
    }
    try {
        TFlashSound sound(file.Path());
        TSWFSoundStreamHead2 head;
        sound.StartStream(head, 12.0f);
        MemoryStream out;
        TBitsEngine engine(out);
        for (uint32_t i = 0; i < 64 && i < sound.StreamBlockCount(12.0f); ++i) sound.WriteStreamBlock(engine);
        sound.WriteTag(engine);
    } catch (const FormatError&) {
    } catch (const StreamError&) {
    } catch (const ValueError&) {
    }
    return 0;
}
