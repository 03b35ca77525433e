// TFlashSound: a WAVE or MP3 file put into a movie, as an event sound (a
// DefineSound carrying all the data, copied straight from the file) or as the
// movie's stream sound (a SoundStreamHead2, then one SoundStreamBlock per
// frame). The audio is never decoded: uncompressed data is cut into blocks
// of whole sample frames, MP3 data into whole MPEG frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <marblewick/platform/file_stream.h>
#include <marblewick/swf/movie/flash_object.h>
#include <marblewick/swf/tags/sound_tags.h>

namespace marblewick {

class TFlashSound : public TFlashIDObject {
public:
    // Loads the file when one of that name exists; otherwise the sound stays
    // empty (no data, format 0) and streams nothing.
    explicit TFlashSound(const std::string& fileName = {});

    // Reads a WAVE (".wav") or MP3 (".mp3") file and keeps it open. Throws
    // FormatError for a file that is neither, or whose sound SWF cannot carry:
    // a rate other than 5512, 11025, 22050 or 44100 Hz, more than two
    // channels, samples other than 8 or 16 bits, a WAVE codec other than PCM
    // or MP3. Throws StreamError when the file cannot be read.
    void LoadFromFile(const std::string& fileName);

    // Copies the sound's values; the copy shares the open file.
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override;
    // Writes the sound as an event sound: a DefineSound whose data goes from
    // the file straight to the output.
    void WriteTag(TBitsEngine& engine) override;

    // Fills the stream head for the movie's frame rate and starts the stream
    // over. Throws ValueError when the rate gives no whole sample
    // per frame, or more than one block's sample count can state.
    void StartStream(TSWFSoundStreamHead& head, float frameRate);
    // Writes the SoundStreamBlock of the next frame; nothing once a stream
    // that does not loop has run out.
    void WriteStreamBlock(TBitsEngine& engine);
    // The data handler of the DefineSound: copies the sound data.
    void WriteSoundData(TSWFDataObject& sender, TBitsEngine& engine);
    // How many blocks a stream at frameRate writes before it has carried
    // every sample once (at least 1).
    uint32_t StreamBlockCount(float frameRate) const;
    // The MP3 frames this sound carries (0 for other formats).
    size_t MPEGAudioFrames() const { return mpegFrames_ ? mpegFrames_->size() - 1 : 0; }

    std::shared_ptr<FileStream> SoundStream;  // shared by copies made with Assign
    int32_t BlockSize = 0;
    int32_t DataSize = 0;
    int32_t CurrentPosition = 0;
    int32_t DataOffset = 0;
    bool Loop = false;
    uint8_t BitsPerSample = 0;
    double Duration = 0.0;
    uint16_t MPEGSamplesPerFrame = 0;
    uint16_t MPEGFrameSize = 0;
    uint16_t MPEGFrameCount = 0;  // saturates at 65535; MPEGAudioFrames() is exact
    uint16_t BitRate = 0;
    int32_t FramesWritten = 0;  // MP3: the next frame to stream, counted from the data start
    uint16_t SamplesPerBlock = 0;
    int32_t SampleCount = 0;
    uint16_t SampleRate = 0;
    uint8_t Format = 0;
    uint8_t RateCode = 0;
    uint16_t StartFrame = 0;
    bool Stereo = false;
    bool Is16Bit = false;
    uint16_t SeekSamples = 0;
    int32_t SamplesWritten = 0;
    int32_t NextSeek = 0;
    uint16_t BlockNumber = 0;

private:
    // Bytes per sample frame of uncompressed data.
    int32_t SampleFrameBytes() const { return (Stereo ? 2 : 1) * (Is16Bit ? 2 : 1); }
    uint8_t SilenceByte() const { return Is16Bit ? 0x00 : 0x80; }
    uint16_t BlockSamples(float frameRate) const;
    // Copies count bytes from the file at offset to the output. When the
    // file gives fewer (it changed after loading), the rest is silence and
    // the shortfall is noted for the end of the record.
    void CopyData(TBitsEngine& engine, uint64_t offset, uint64_t count);
    void ReportShortfall();
    void WriteUncompressedBlock(TBitsEngine& engine);
    void WriteMP3Block(TBitsEngine& engine);

    // MP3: the file offset of every frame, then where the last one ends.
    std::shared_ptr<const std::vector<uint32_t>> mpegFrames_;
    std::string fileName_;
    uint64_t shortfall_ = 0;
};

}  // namespace marblewick
