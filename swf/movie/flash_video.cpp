/*
 * Places an FLV file's video in a movie and streams its MP3 sound beside it. TFlashVideo writes
 * the stream's definition, while TFlashPlaceVideo is stepped once per movie frame and writes that
 * frame's sound block, picture and placement. Frame 0 must come first when sound is on, since it
 * writes the sound head and resets the counters that later blocks advance. Media bytes are copied
 * from the source's stream as they are written, with a seek before each read.
 */
#include <marblewick/swf/movie/flash_video.h>

#include <marblewick/platform/errors.h>

#include <algorithm>
#include <stdexcept>

#include <marblewick/swf/audio/mpeg_audio.h>
#include <marblewick/swf/audio/wave_reader.h>
#include "swf/core/rounding.h"
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/tags/sound_tags.h>
#include <marblewick/swf/tags/video_tags.h>

namespace marblewick {
namespace {

// The audio samples per movie frame, checked to fit what a block can state.
int32_t SamplesPerMovieFrame(uint32_t rate, float frameRate, int32_t perMP3Frame) {
    // Written as a negated test so that a NaN rate is refused too.
    if (!(frameRate > 0.0f)) throw ValueError("a video's sound needs a frame rate above 0");
    const double samples = RoundHalfEven(rate / static_cast<double>(frameRate));
    // A block can hold almost one MP3 frame of carried samples plus one extra frame at the start,
    // hence twice the frame size as headroom. At 44100 Hz and 12 frames per second, 3675 + 2 *
    // 1152 = 5979 fits.
    if (samples < 1 || samples + 2.0 * perMP3Frame > 65535) {
        throw ValueError("at " + std::to_string(frameRate) + " frames per second the video's " +
                                    std::to_string(rate) + " Hz sound does not fit stream blocks");
    }
    return static_cast<int32_t>(samples);
}

void CheckSound(const TFLVSource& source) {
    // Tested before the general case so that a file claiming MP3 without a usable frame gets its
    // own message.
    if (source.AudioFormat == 2 && !source.HasMP3Audio()) {
        throw ValueError("\"" + source.FileName +
                         "\": its audio is flagged as MP3 (FLV sound format 2), but its audio tags hold no MPEG audio frame");
    }
    if (!source.HasMP3Audio()) {
        throw ValueError(
            "\"" + source.FileName + "\": its audio is not MP3" +
            (source.AudioFormat == 0xFF ? std::string(" (it has none)") : " (FLV sound format " + std::to_string(source.AudioFormat) + ")") +
            "; SWF stream sound takes MP3 only");
    }
    const uint32_t rate = source.MP3SampleRate();
    if (rate != 11025 && rate != 22050 && rate != 44100) {
        throw ValueError("\"" + source.FileName + "\": MP3 audio at " + std::to_string(rate) +
                                    " Hz cannot be stated in SWF (11025, 22050 or 44100 Hz)");
    }
}

}  // namespace

// Takes the version from bits 19 and 20 of the MPEG header and the layer from bits 17 and 18. A
// header starting 0xFFFB gives 3 and 1, which is MPEG-1 Layer III with 1152 samples.
int32_t SamplesPerMP3FrameOf(uint32_t firstHeader) {
    const uint8_t versionID = (firstHeader >> 19) & 3;
    const uint8_t layerID = (firstHeader >> 17) & 3;
    return MPEGSamplesPerFrame(versionID, layerID);
}

// --- The video character -----------------------------------------------------------------

TFlashVideo::TFlashVideo(const std::string& fileName) : Source(std::make_shared<TFLVSource>(fileName)) {}

void TFlashVideo::Assign(const TBasedSWFObject& source) {
    TFlashIDObject::Assign(source);
    const auto& other = dynamic_cast<const TFlashVideo&>(source);
    // The copy shares the opened source, including its stream position, instead of reading the
    // file again.
    Source = other.Source;
    Smoothing = other.Smoothing;
}

void TFlashVideo::WriteTag(TBitsEngine& engine) {
    // Checked before the cast to 16 bits, where 65536 frames would turn into 0.
    if (Source->VideoFrameCount() > UINT16_MAX) {
        throw ValueError("\"" + Source->FileName + "\" has " + std::to_string(Source->VideoFrameCount()) +
                                    " video frames; a SWF video stream holds at most 65535");
    }
    TSWFDefineVideoStream tag;
    tag.CharacterID = static_cast<uint16_t>(CharacterID);
    tag.NumFrames = static_cast<uint16_t>(Source->VideoFrameCount());
    tag.Width = Source->Width;
    tag.Height = Source->Height;
    tag.VideoFlagsSmoothing = Smoothing;
    tag.CodecID = Source->CodecID;
    tag.WriteTag(engine);
}

// --- The placement ----------------------------------------------------------------------------

uint8_t TFlashVideo::RequiredVersion() const { return Source ? VideoCodecVersion(Source->CodecID) : 6; }

TFlashPlaceVideo::TFlashPlaceVideo(TFlashVideo* video, uint16_t depth) : TFlashPlaceObject(video, depth) {}

void TFlashPlaceVideo::Assign(const TBasedSWFObject& source) {
    TFlashPlaceObject::Assign(source);
    const auto& other = dynamic_cast<const TFlashPlaceVideo&>(source);
    Loop = other.Loop;
    WithSound = other.WithSound;
    OnPlaceFrame = other.OnPlaceFrame;
    StartFrame = other.StartFrame;
    OnWriteFrame = other.OnWriteFrame;
}

void TFlashPlaceVideo::FrameStep(TBitsEngine& engine, uint16_t f) {
    const TFLVSource& source = *Video().Source;
    // The head goes first in the movie, before any block, whatever frame
    // the video starts at.
    if (f == 0 && WithSound) WriteSoundHead(engine, Movie ? Movie->GetFrameRate() : 12.0f);
    if (f < StartFrame) return;
    // Counted from the video's start: with StartFrame 5 and 10 pictures, movie frame 17 gives 12.
    // A looping video then shows picture 2; otherwise the pictures are over.
    const auto r = static_cast<uint16_t>(f - StartFrame);
    const size_t count = source.VideoFrameCount();
    const bool showing = count > 0 && (Loop || r < count);
    const bool sounding = WithSound && AudioIndex < source.AudioFrameCount();
    if (!showing && !sounding) return;
    const FrameInfo info{r, GetCharacterID(), GetDepth()};
    // This callback replaces the normal output completely, sound blocks included, and is not
    // called once the pictures have ended.
    if (OnWriteFrame) {
        if (showing) OnWriteFrame(engine, info);
        return;
    }
    if (sounding) WriteAudioBlock(engine, r == 0);
    if (!showing) return;  // the video has ended; its sound goes on

    const size_t v = r % count;
    WriteVideoFrame(engine, v);
    // The move flag and ratio go on a temporary placement, which takes its other settings from
    // this one. The ratio tells the player which picture of the stream to show.
    TFlashPlaceObject place(nullptr, GetDepth());
    place.Assign(*this);
    if (f != 0) {
        place.SetMove(true);
        place.SetRatio(static_cast<uint16_t>(v));
    } else {
        place.SetRatio(0);
    }
    // Runs after the ratio is set and before the tag is written, so it sees the placement as it is
    // about to go out.
    if (OnPlaceFrame) OnPlaceFrame(engine, info, place);
    place.WriteTag(engine);
}

// Refuses unsuitable sound before writing, then fixes the sizes that WriteAudioBlock relies on.
// With 3675 samples per movie frame and 1152 per MP3 frame, LatencySeek is 3675 - 3 * 1152 = 219.
void TFlashPlaceVideo::WriteSoundHead(TBitsEngine& engine, float frameRate) {
    const TFLVSource& source = *Video().Source;
    CheckSound(source);
    AudioSampleRate = static_cast<int32_t>(source.MP3SampleRate());
    SamplesPerMP3Frame = SamplesPerMP3FrameOf(source.FirstMP3Header);
    SamplesPerFrame = SamplesPerMovieFrame(static_cast<uint32_t>(AudioSampleRate), frameRate, SamplesPerMP3Frame);
    TSWFSoundStreamHead head;
    const auto code = static_cast<uint8_t>(SoundRateCode(static_cast<uint32_t>(AudioSampleRate)));
    head.PlaybackSoundRate = head.StreamSoundRate = code;
    head.PlaybackSoundSize = head.StreamSoundSize = (source.AudioFlags & 2) != 0;
    head.PlaybackSoundType = head.StreamSoundType = source.MP3Stereo();
    head.StreamSoundCompression = soundMP3;
    head.StreamSoundSampleCount = static_cast<uint16_t>(SamplesPerFrame);
    head.LatencySeek = SamplesPerFrame % SamplesPerMP3Frame;
    head.WriteTag(engine);
    AudioIndex = 0;
    SampleCarry = 0;
}

void TFlashPlaceVideo::WriteAudioBlock(TBitsEngine& engine, bool firstFrame) {
    const TFLVSource& source = *Video().Source;
    // Only whole MP3 frames can be sent, so the remainder is carried on. With 3675 and 1152, the
    // first block takes 3 and carries 219, the next takes 3 and carries 438, and the sixth takes 4
    // as the carry passes a whole frame.
    uint32_t frames = static_cast<uint32_t>((SampleCarry + SamplesPerFrame) / SamplesPerMP3Frame);
    // One extra frame at the start keeps the sound sent at or ahead of the sound played.
    if (firstFrame) ++frames;
    // The last block carries what is left: no frame of the sound is dropped.
    frames = std::min<uint32_t>(frames, static_cast<uint32_t>(source.AudioFrameCount()) - AudioIndex);
    uint32_t bytes = 0;
    // The sizes are summed first because the tag's length goes out before its data.
    for (uint32_t i = 0; i < frames; ++i) bytes += source.AudioFrame(AudioIndex + i).Size;
    engine.FlushBits(true);
    // A length of 63 in the low six bits means that the real length follows in 32 bits. The 4
    // added there covers the two words before the MP3 data.
    engine.WriteWord(tagSoundStreamBlock * 64 + 63);
    engine.WriteDWord(4 + bytes);
    engine.WriteWord(static_cast<uint16_t>(static_cast<uint32_t>(SamplesPerMP3Frame) * frames));
    // This block states the carry it began with, so the update must come after the write.
    engine.WriteWord(SampleCarry);
    SampleCarry = static_cast<uint16_t>((SampleCarry + SamplesPerFrame) % SamplesPerMP3Frame);
    for (uint32_t i = 0; i < frames; ++i, ++AudioIndex) {
        const TFLVAudioEntry& entry = source.AudioFrame(AudioIndex);
        source.Stream->Seek(entry.Position);
        engine.Stream.CopyFrom(*source.Stream, entry.Size);
    }
}

void TFlashPlaceVideo::WriteVideoFrame(TBitsEngine& engine, size_t index) {
    const TFLVSource& source = *Video().Source;
    const TFLVVideoEntry& entry = source.VideoFrame(index);
    TSWFVideoFrame frame;
    frame.StreamID = GetCharacterID();
    frame.FrameNum = static_cast<uint16_t>(index);
    // Capturing by reference is enough, since the callback runs inside WriteTag below, while both
    // objects still exist. DataWriteLength must equal the number of bytes it copies.
    frame.OnDataWrite = [&source, &entry](TSWFDataObject&, TBitsEngine& e) {
        source.Stream->Seek(entry.Position);
        e.Stream.CopyFrom(*source.Stream, entry.Size);
    };
    frame.DataWriteLength = entry.Size;
    frame.WriteTag(engine);
}

// Repeats the carry arithmetic of WriteAudioBlock without writing. With 20 MP3 frames at 3675 and
// 1152, the blocks take 4, 3, 3, 3, 3 and 4, so 6 steps; from StartFrame 5 that needs 11 movie
// frames, even if the pictures end sooner.
uint32_t TFlashPlaceVideo::FramesNeeded(float frameRate) const {
    const TFLVSource& source = *Video().Source;
    uint32_t frames = source.VideoFrameCount() > 0 ? StartFrame + static_cast<uint32_t>(source.VideoFrameCount()) : 0;
    if (WithSound && source.HasMP3Audio()) {
        const int32_t perMP3 = SamplesPerMP3FrameOf(source.FirstMP3Header);
        const int32_t perFrame = SamplesPerMovieFrame(source.MP3SampleRate(), frameRate, perMP3);
        uint64_t carried = 0;
        uint32_t carry = 0, steps = 0;
        // Ends because SamplesPerMovieFrame never returns less than 1, so the carry keeps growing
        // until a frame is sent.
        while (carried < source.AudioFrameCount()) {
            carried += (carry + perFrame) / perMP3 + (steps == 0 ? 1 : 0);
            carry = (carry + perFrame) % perMP3;
            ++steps;
        }
        frames = std::max<uint32_t>(frames, StartFrame + steps);
    }
    // Even a source with neither pictures nor sound takes up one frame.
    return std::max<uint32_t>(frames, 1);
}

}  // namespace marblewick
