/*
 * Fills one set of sound properties from a WAVE or MP3 file, chosen by the file name's extension.
 * The constructor reads the "fmt " and "data" chunks of a WAVE file itself and computes the length
 * of uncompressed sound from them. For an MP3 file, or a WAVE file with an MPEG format tag,
 * ReadMPEG has TMPEGaudio scan the file and copies its results. Any other extension leaves the
 * fields as they were initialised.
 */
#include <marblewick/swf/audio/wave_reader.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include <marblewick/platform/errors.h>
#include <marblewick/platform/file_stream.h>
#include "platform/riff_chunks.h"
#include <marblewick/swf/audio/mpeg_audio.h>
#include "swf/core/rounding.h"

namespace marblewick {
namespace {

// A dot ahead of the last slash belongs to a directory, so "a.b/c" has no extension, while
// "x/song.mp3" gives ".MP3".
std::string UpperExtension(const std::string& fileName) {
    const auto dot = fileName.find_last_of('.');
    const auto slash = fileName.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = fileName.substr(dot);
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

int32_t ClampToInt32(uint64_t value) { return static_cast<int32_t>(std::min<uint64_t>(value, INT32_MAX)); }

uint16_t Le16(const std::array<uint8_t, 256>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

uint32_t Le32(const std::array<uint8_t, 256>& b, size_t at) {
    return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}

}  // namespace

// Gives 0 for the reserved version and layer codes.
uint16_t MPEGSamplesPerFrame(uint8_t versionID, uint8_t layerID) {
    if (versionID == 1 || versionID > 3 || layerID == 0 || layerID > 3) return 0;
    if (layerID == 3) return 384;                      // Layer I
    if (layerID == 2) return 1152;                     // Layer II
    return versionID == 3 ? 1152 : 576;                // Layer III
}

TWaveReader::TWaveReader(const std::string& fileName) {
    const std::string extension = UpperExtension(fileName);
    if (extension == ".MP3") {
        ReadMPEG(fileName, true);
        return;
    }
    if (extension != ".WAV") return;

    std::optional<FileStream> opened;
    try {
        opened.emplace(FileStream::OpenRead(fileName));
    } catch (const StreamError&) {
        return;  // a file that cannot be opened leaves every field 0
    }
    FileStream& file = *opened;
    const auto riff = FindRiffForm(file, "WAVE");
    if (!riff) return;
    // Both chunks are looked for in the whole RIFF chunk, so a "data" chunk
    // ahead of "fmt " is found too. Without either, nothing is set.
    const auto fmt = FindSubChunk(file, *riff, "fmt ");
    const auto data = FindSubChunk(file, *riff, "data");
    if (!fmt || !data) return;
    FmtOffset = ClampToInt32(fmt->DataOffset);
    FmtSize = ClampToInt32(fmt->DataSize);
    DataOffset = ClampToInt32(data->DataOffset);
    DataSize = ClampToInt32(data->DataSize);
    // Starts as zeros, so fields beyond the end of a short "fmt " chunk read as 0.
    std::array<uint8_t, 256> format{};
    file.Seek(fmt->DataOffset);
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(fmt->DataSize, format.size()));
    for (size_t done = 0; done < wanted;) {
        const size_t got = file.ReadSome(format.data() + done, wanted - done);
        if (got == 0) break;
        done += got;
    }

    FormatTag = Le16(format, 0);
    if (FormatTag == 80 || FormatTag == 85) {
        ReadMPEG(fileName, false);
    } else {
        Channels = Le16(format, 2);
        SamplesPerSec = Le32(format, 4);
        BitsPerSample = Le16(format, 14);
        // Widened before multiplying, since two 16-bit factors can overflow an int. With 176400
        // data bytes, 16 bits and 2 channels make 32 bits a frame and so 44100 samples.
        const int64_t bitsPerFrame = int64_t{BitsPerSample} * Channels;
        if (bitsPerFrame == 0) throw ArithmeticError("WAVE format with 0 channels or 0 bits per sample");
        SampleCount = static_cast<int32_t>(int64_t{DataSize} * 8 / bitsPerFrame);
    }
    // Still 0 after the uncompressed branch, which sets only SampleCount; 44100 samples at 44100
    // Hz give 1.0 second.
    if (Duration == 0.0) {
        if (SamplesPerSec == 0) throw ArithmeticError("WAVE format with a sample rate of 0");
        Duration = static_cast<double>(SampleCount) / SamplesPerSec;
    }
}

// mark is true for a bare MP3 file, where the whole file is the data; with false the tag and data
// range from the WAVE chunks are kept. The result of ReadFromFile is not looked at: if no frame
// was found, TotalFrames throws ArithmeticError and the constructor fails with it.
void TWaveReader::ReadMPEG(const std::string& fileName, bool mark) {
    TMPEGaudio mpeg;
    mpeg.ReadFromFile(fileName);
    if (mark) {
        FormatTag = kFormatMP3File;
        DataOffset = 0;
        DataSize = mpeg.FileLength;
    }
    const TFrameData& frame = mpeg.FirstFrame;
    Channels = frame.ModeID == 3 ? 1 : 2;
    SamplesPerSec = mpeg.SampleRate();
    BitsPerSample = 16;
    const double duration = mpeg.Duration();
    SampleCount = RoundToInt32(mpeg.SampleRate() * duration);
    MPEGFrameSize = frame.FrameBytes;
    MPEGFrameCount = static_cast<uint16_t>(mpeg.TotalFrames());
    BitRate = static_cast<uint16_t>(mpeg.BitRate());
    // Qualified because the member of the same name hides the free function.
    MPEGSamplesPerFrame = marblewick::MPEGSamplesPerFrame(frame.VersionID, frame.LayerID);
    // Keeps count times size within the file: 120 frames of 417 bytes in a file of 41700 are cut
    // to 100.
    if (MPEGFrameSize > 0 && int64_t{MPEGFrameSize} * MPEGFrameCount > mpeg.FileLength) {
        MPEGFrameCount = static_cast<uint16_t>(mpeg.FileLength / MPEGFrameSize);
    }
    Duration = duration;
}

}  // namespace marblewick
