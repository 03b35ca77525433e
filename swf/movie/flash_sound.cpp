/*
 * Loads a WAVE or MP3 file as a movie sound and writes it either whole, in a DefineSound tag, or
 * in pieces as stream blocks. Loading notes where the audio lies and keeps the file open; the
 * bytes are read only when written, so the file must stay as it was until then. For streaming,
 * StartStream sets the samples per block and rewinds, and each WriteStreamBlock call then carries
 * on from where the last one stopped. If the file has shrunk, silence fills the gap and an
 * exception follows once the record is complete.
 */
#include <marblewick/swf/movie/flash_sound.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/audio/id3_tags.h>
#include <marblewick/swf/audio/mpeg_audio.h>
#include <marblewick/swf/audio/wave_reader.h>

namespace marblewick {
namespace {

// Bounds the memory CopyData takes, however long the sound is.
constexpr size_t kCopyPiece = 64 * 1024;
constexpr uint16_t kFormatExtensible = 0xFFFE;

[[noreturn]] void Refuse(const std::string& fileName, const std::string& what) {
    throw FormatError("\"" + fileName + "\": " + what);
}

// How many MP3 frames one stream block carries, the seek value it states,
// and the seek the next block starts from. `seek` is the stream's lead over
// the SWF frames before this block (the sound's SeekSamples before the
// first); every block carries the frames that reach the end of its SWF frame.
struct Mp3Block {
    int32_t Frames = 0;
    int32_t SeekWritten = 0;
    int32_t NextSeek = 0;
};

// At 44100 Hz and 12 frames per second a block spans 3675 samples and an MP3 frame 1152. From seek
// 0 the first block takes 3 frames, 3456 samples, and leaves 219. The lead grows by 219 a block
// until the sixth, with seek 1095, fits 4 frames and leaves 162.
Mp3Block PlanMp3Block(int32_t seek, bool first, int32_t samplesPerBlock, int32_t samplesPerFrame) {
    Mp3Block block;
    block.Frames = std::abs(seek) > samplesPerFrame ? 0 : (seek + samplesPerBlock) / samplesPerFrame;
    block.SeekWritten = seek;
    if (!first && std::abs(seek) > samplesPerFrame) block.Frames = 0, block.SeekWritten = 0;
    // The first block's seek is its own; from the second on the lead counts
    // from zero.
    const int32_t base = first ? 0 : seek;
    // What this block's span leaves uncovered is handed on, so the rounding down of Frames never
    // loses samples.
    block.NextSeek = base + samplesPerBlock - samplesPerFrame * block.Frames;
    return block;
}

}  // namespace

TFlashSound::TFlashSound(const std::string& fileName) {
    // An empty name or a missing file leaves the sound unloaded without an error, while calling
    // LoadFromFile on a missing file throws.
    if (!fileName.empty() && FileExists(fileName)) LoadFromFile(fileName);
}

// Everything is read and checked in local variables, and the members are set only at the end. A
// refused file therefore leaves a sound loaded earlier as it was.
void TFlashSound::LoadFromFile(const std::string& fileName) {
    // Opened first, so a missing or unreadable file says so.
    auto stream = std::make_shared<FileStream>(FileStream::OpenRead(fileName));
    uint16_t formatTag = 0;
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    int64_t waveOffset = 0, waveSize = 0;
    uint16_t bitRate = 0;
    try {
        TWaveReader reader(fileName);
        formatTag = reader.FormatTag;
        channels = reader.Channels;
        bits = reader.BitsPerSample;
        rate = reader.SamplesPerSec;
        waveOffset = reader.DataOffset;
        waveSize = reader.DataSize;
        bitRate = reader.BitRate;
    } catch (const ArithmeticError& error) {
        // The reader's arithmetic fails on a file of no audio frame at all.
        TMPEGaudio mpeg;
        // A second look at the file, only to choose the message: readable but without an MPEG
        // frame, or failed for another reason.
        if (mpeg.ReadFromFile(fileName) && !mpeg.FirstFrame.Found) {
            Refuse(fileName, "no MPEG audio frame found: neither a WAVE file nor MP3 audio");
        }
        Refuse(fileName, std::string("unreadable sound: ") + error.what());
    }
    if (formatTag == 0) Refuse(fileName, "not a WAVE or MP3 file (by its name and content)");
    // The extensible form carries PCM of more than 16 bits or two channels,
    // which the checks below refuse by name.
    if (formatTag == kFormatExtensible) formatTag = 1;
    // Format 85 is MP3 audio inside a WAVE file, and kFormatMP3File stands for a bare MP3 file.
    if (formatTag != 1 && formatTag != 85 && formatTag != TWaveReader::kFormatMP3File) {
        Refuse(fileName, "WAVE codec " + std::to_string(formatTag) + " cannot be stored in SWF (PCM or MP3 only)");
    }

    const uint64_t fileSize = stream->Size();
    // Offsets and sizes are kept as int32_t from here on, and this limit makes the casts below
    // fit.
    if (fileSize > INT32_MAX) Refuse(fileName, "larger than 2 GiB");

    std::shared_ptr<const std::vector<uint32_t>> frames;
    uint8_t format = 0;
    int32_t dataOffset = 0, dataSize = 0, sampleCount = 0;
    uint16_t samplesPerFrame = 0, frameSize = 0;
    if (formatTag == 1) {
        if (channels != 1 && channels != 2) {
            Refuse(fileName, std::to_string(channels) + " channels; SWF sound is mono or stereo");
        }
        if (bits != 8 && bits != 16) {
            Refuse(fileName, std::to_string(bits) + "-bit samples; SWF carries 8- or 16-bit samples");
        }
        const int32_t frameBytes = channels * bits / 8;
        // Held within the file, so the size computed next cannot turn negative when the header
        // points past the end.
        dataOffset = static_cast<int32_t>(std::min<int64_t>(waveOffset, static_cast<int64_t>(fileSize)));
        // A data chunk that claims more than the file holds ends with the file.
        int64_t size = std::min<int64_t>(waveSize, static_cast<int64_t>(fileSize) - dataOffset);
        // Drops an incomplete sample frame at the end: 1003 bytes of 16-bit stereo, 4 bytes a
        // frame, become 1000 bytes and 250 samples.
        size -= size % frameBytes;
        dataSize = static_cast<int32_t>(size);
        sampleCount = dataSize / frameBytes;
    } else {
        // MP3 file: the audio starts after an ID3v2 tag; MP3 in WAVE: in the
        // data chunk.
        uint64_t from = 0, to = fileSize;
        if (formatTag == TWaveReader::kFormatMP3File) {
            TID3v2 id3;
            // Without an ID3v2 tag the search starts at the first byte, and a negative tag size
            // counts as 0.
            if (id3.ReadFromStream(*stream)) from = static_cast<uint64_t>(std::max<int32_t>(id3.TagSize, 0));
        } else {
            from = static_cast<uint64_t>(waveOffset);
            // As with PCM, a data chunk that claims too much ends with the file.
            to = std::min<uint64_t>(fileSize, static_cast<uint64_t>(waveOffset + waveSize));
        }
        const TMPEGFrameList list = ListMPEGFrames(*stream, from, to);
        if (list.FrameCount() == 0) Refuse(fileName, "no MPEG audio frame found");
        // Never most of a sound dropped without a word.
        if (!list.LeftBehind.empty()) Refuse(fileName, list.LeftBehind);
        const TFrameData& first = list.First;
        if (first.LayerID != 1) {
            Refuse(fileName, std::string("MPEG ") + LayerNames[first.LayerID] + " audio; SWF carries Layer III only");
        }
        // Rate and channels come from the first MPEG frame and replace what the file reader gave.
        // Channel mode 3 is mono; the other modes carry two channels.
        rate = static_cast<uint32_t>(TMPEGaudio::TableSampleRate(first));
        channels = first.ModeID == 3 ? 1 : 2;
        bits = 16;
        format = soundMP3;
        samplesPerFrame = marblewick::MPEGSamplesPerFrame(first.VersionID, first.LayerID);
        frameSize = first.FrameBytes;
        // Multiplied in 64 bits, so the test sees the true total before it is narrowed below.
        if (int64_t{samplesPerFrame} * static_cast<int64_t>(list.FrameCount()) > INT32_MAX) {
            Refuse(fileName, "more samples than a sound can count");
        }
        sampleCount = static_cast<int32_t>(samplesPerFrame * list.FrameCount());
        dataOffset = static_cast<int32_t>(list.Begin());
        dataSize = static_cast<int32_t>(list.End() - list.Begin());
        // The list holds one entry more than there are frames. The last marks the end of the
        // audio, so the size of any run of frames is the difference of two entries.
        frames = std::make_shared<const std::vector<uint32_t>>(list.Offsets);
    }
    const int rateCode = SoundRateCode(rate);
    if (rateCode < 0) {
        Refuse(fileName, "sample rate " + std::to_string(rate) +
                             " Hz cannot be stated in SWF (5512, 11025, 22050 or 44100 Hz)");
    }

    // All checks have passed, so the members now change together.
    Format = format;
    SampleRate = static_cast<uint16_t>(rate);
    RateCode = static_cast<uint8_t>(rateCode);
    BitsPerSample = static_cast<uint8_t>(bits);
    Is16Bit = bits != 8;
    Stereo = channels == 2;
    DataOffset = dataOffset;
    DataSize = dataSize;
    // The whole sound counts as one block until StartStream sets a smaller size for PCM.
    BlockSize = dataSize;
    SampleCount = sampleCount;
    Duration = static_cast<double>(sampleCount) / rate;
    MPEGSamplesPerFrame = samplesPerFrame;
    MPEGFrameSize = frameSize;
    // The field has 16 bits, so longer sounds show 65535 here; WriteMP3Block counts from the list
    // itself. This must come before the list is moved away below.
    MPEGFrameCount = frames ? static_cast<uint16_t>(std::min<size_t>(frames->size() - 1, UINT16_MAX)) : 0;
    BitRate = format == soundMP3 ? bitRate : 0;
    mpegFrames_ = std::move(frames);
    SoundStream = std::move(stream);
    fileName_ = fileName;
    // Sets the stream state to the beginning, as StartStream does again before each stream.
    CurrentPosition = DataOffset;
    FramesWritten = 0;
    SamplesWritten = 0;
    NextSeek = SeekSamples;
    BlockNumber = 0;
}

void TFlashSound::Assign(const TBasedSWFObject& source) {
    TFlashIDObject::Assign(source);
    const auto& other = dynamic_cast<const TFlashSound&>(source);
    // The open file and the frame list are shared, not copied. Two sounds can still take turns
    // reading, because CopyData seeks before each run. The write position is not taken over, so a
    // copy has to go through StartStream before it streams.
    SoundStream = other.SoundStream;
    BlockSize = other.BlockSize;
    DataSize = other.DataSize;
    DataOffset = other.DataOffset;
    Loop = other.Loop;
    BitsPerSample = other.BitsPerSample;
    Duration = other.Duration;
    MPEGSamplesPerFrame = other.MPEGSamplesPerFrame;
    MPEGFrameSize = other.MPEGFrameSize;
    MPEGFrameCount = other.MPEGFrameCount;
    BitRate = other.BitRate;
    SamplesPerBlock = other.SamplesPerBlock;
    SampleCount = other.SampleCount;
    SampleRate = other.SampleRate;
    Format = other.Format;
    RateCode = other.RateCode;
    StartFrame = other.StartFrame;
    Stereo = other.Stereo;
    Is16Bit = other.Is16Bit;
    SeekSamples = other.SeekSamples;
    NextSeek = other.NextSeek;
    mpegFrames_ = other.mpegFrames_;
    fileName_ = other.fileName_;
}

// MP3 and little-endian PCM need SWF 4 and Nellymoser SWF 6; other formats pass as version 1.
uint8_t TFlashSound::RequiredVersion() const {
    if (Format == soundMP3 || Format == soundUncompressedLE) return 4;
    if (Format == soundNellymoser) return 6;
    return 1;
}

void TFlashSound::WriteTag(TBitsEngine& engine) {
    TSWFDefineSound tag;
    tag.SoundId = static_cast<uint16_t>(CharacterID);
    tag.SoundFormat = Format;
    tag.SoundRate = RateCode;
    tag.SoundSize = Is16Bit;
    tag.SoundType = Stereo;
    tag.SoundSampleCount = SampleCount;
    tag.SeekSamples = SeekSamples;
    // The tag calls back for the sound bytes while it is being written, so they need not be
    // gathered in memory first.
    tag.OnDataWrite = [this](TSWFDataObject& sender, TBitsEngine& e) { WriteSoundData(sender, e); };
    // The length is stated apart from the data, so WriteSoundData must deliver exactly this many
    // bytes. It writes none when there is no stream, which matches the 0 here.
    tag.DataWriteLength = SoundStream ? DataSize : 0;
    tag.WriteTag(engine);
}

void TFlashSound::WriteSoundData(TSWFDataObject&, TBitsEngine& engine) {
    if (!SoundStream || DataSize <= 0) return;
    CopyData(engine, static_cast<uint64_t>(DataOffset), static_cast<uint64_t>(DataSize));
    ReportShortfall();
}

// Rounds down to whole samples: 22050 Hz at 12 frames per second gives 1837, not 1837.5. A sound
// that is not loaded gives 0.
uint16_t TFlashSound::BlockSamples(float frameRate) const {
    if (SampleRate == 0) return 0;
    // The negated test also catches NaN, which compares false with everything.
    if (!(frameRate > 0.0f) || !std::isfinite(frameRate)) {
        throw ValueError("a stream sound needs a frame rate above 0");
    }
    const double samples = std::trunc(SampleRate / static_cast<double>(frameRate));
    if (samples < 1.0) {
        throw ValueError("at " + std::to_string(frameRate) + " frames per second a " +
                                    std::to_string(SampleRate) + " Hz stream has no whole sample per frame");
    }
    // An MP3 block can carry up to nearly one MPEG frame more than its span, because of the lead
    // from the block before. That room is kept free so its sample count still fits 16 bits.
    const double limit = Format == soundMP3 ? 65535.0 - MPEGSamplesPerFrame : 65535.0;
    if (samples > limit) {
        throw ValueError("at " + std::to_string(frameRate) + " frames per second a " +
                                    std::to_string(SampleRate) +
                                    " Hz stream has more samples per frame than a block can state");
    }
    return static_cast<uint16_t>(samples);
}

// Must run before the first WriteStreamBlock: it fills in the head, fixes SamplesPerBlock for this
// frame rate and rewinds the sound. Calling it again starts the stream over.
void TFlashSound::StartStream(TSWFSoundStreamHead& head, float frameRate) {
    // Samples in native byte order are declared as little-endian in the stream head.
    head.StreamSoundCompression = Format == soundUncompressedNative ? uint8_t{soundUncompressedLE} : Format;
    head.StreamSoundRate = RateCode;
    head.StreamSoundSize = Is16Bit;
    head.StreamSoundType = Stereo;
    SamplesPerBlock = BlockSamples(frameRate);
    head.StreamSoundSampleCount = SamplesPerBlock;
    head.PlaybackSoundRate = head.StreamSoundRate;
    head.PlaybackSoundSize = head.StreamSoundSize;
    head.PlaybackSoundType = head.StreamSoundType;
    if (Format == soundMP3) head.LatencySeek = 0;

    CurrentPosition = DataOffset;
    SamplesWritten = 0;
    FramesWritten = 0;
    NextSeek = SeekSamples;
    BlockNumber = 0;
    // A block holds exactly SamplesPerBlock whole sample frames.
    if (Format == soundUncompressedNative || Format == soundUncompressedLE) {
        // 1837 samples of 16-bit stereo make 7348 bytes. MP3 blocks vary in size and do not use
        // BlockSize.
        BlockSize = SamplesPerBlock * SampleFrameBytes();
    }
}

// Counts the blocks for one pass through the sound, whether or not it loops, and gives at least 1
// even for an empty one.
uint32_t TFlashSound::StreamBlockCount(float frameRate) const {
    const int32_t perBlock = BlockSamples(frameRate);
    if (!SoundStream || DataSize <= 0 || perBlock == 0) return 1;
    if (Format == soundUncompressedNative || Format == soundUncompressedLE) {
        const int64_t blockBytes = int64_t{perBlock} * SampleFrameBytes();
        // Rounds up, since a partly filled last block is still written in full: 10000 bytes in
        // blocks of 4000 take 3.
        return static_cast<uint32_t>(std::max<int64_t>(1, (DataSize + blockBytes - 1) / blockBytes));
    }
    if (Format != soundMP3 || !mpegFrames_) return 1;
    const size_t total = MPEGAudioFrames();
    size_t carried = 0;
    uint32_t blocks = 0;
    int32_t seek = SeekSamples;
    while (carried < total) {
        // Uses the same plan as WriteMP3Block, so the count agrees with the blocks that are really
        // written.
        const Mp3Block block = PlanMp3Block(seek, blocks == 0, perBlock, MPEGSamplesPerFrame);
        ++blocks;
        carried += static_cast<size_t>(block.Frames);
        seek = block.NextSeek;
    }
    return std::max<uint32_t>(blocks, 1);
}

void TFlashSound::WriteStreamBlock(TBitsEngine& engine) {
    if (!SoundStream || DataSize <= 0) return;
    if (Format == soundUncompressedNative || Format == soundUncompressedLE) {
        WriteUncompressedBlock(engine);
    } else if (Format == soundMP3) {
        WriteMP3Block(engine);
    }
}

void TFlashSound::WriteUncompressedBlock(TBitsEngine& engine) {
    const int64_t end = int64_t{DataOffset} + DataSize;
    // Once a sound that does not loop has run out, further calls write nothing at all, not even an
    // empty block.
    if ((!Loop && CurrentPosition >= end) || BlockSize <= 0) return;
    engine.FlushBits(true);
    // The header promises a full block each time, so the loop below has to fill exactly BlockSize
    // bytes.
    WriteRecordHeader(engine, tagSoundStreamBlock, static_cast<uint32_t>(BlockSize));
    int64_t remaining = BlockSize;
    while (remaining > 0) {
        if (CurrentPosition >= end) {
            if (!Loop) {
                // The last block ends in silence.
                const std::vector<uint8_t> silence(static_cast<size_t>(remaining), SilenceByte());
                engine.Stream.Write(silence.data(), silence.size());
                break;
            }
            // A looping sound shorter than a block wraps as often as needed.
            CurrentPosition = DataOffset;
        }
        // Copies up to the end of the block or of the sound, whichever comes first; the next turn
        // then pads or wraps.
        const int64_t n = std::min<int64_t>(remaining, end - CurrentPosition);
        CopyData(engine, static_cast<uint64_t>(CurrentPosition), static_cast<uint64_t>(n));
        CurrentPosition = static_cast<int32_t>(CurrentPosition + n);
        remaining -= n;
    }
    if (Loop && CurrentPosition >= end) CurrentPosition = DataOffset;
    ReportShortfall();
}

void TFlashSound::WriteMP3Block(TBitsEngine& engine) {
    if (!mpegFrames_) return;
    const std::vector<uint32_t>& offsets = *mpegFrames_;
    const int32_t total = static_cast<int32_t>(offsets.size() - 1);
    if (total <= 0 || MPEGSamplesPerFrame == 0) return;
    if (!Loop && FramesWritten >= total) return;  // the stream has run out

    const bool first = BlockNumber == 0;
    const Mp3Block block = PlanMp3Block(NextSeek, first, SamplesPerBlock, MPEGSamplesPerFrame);
    // Stops at the top of its range. Wrapping to 0 would make a late block count as the first
    // again.
    if (BlockNumber < UINT16_MAX) ++BlockNumber;
    int32_t frames = block.Frames;
    // The last block of a sound that does not loop carries only the frames that are left.
    if (!Loop) frames = std::min(frames, total - FramesWritten);
    const int32_t seekWritten = first ? SeekSamples : block.SeekWritten;

    // The pieces of the file this block carries: whole frames, from the
    // start again when a looping stream reaches its end.
    struct Piece {
        uint32_t offset;
        uint32_t size;
    };
    std::vector<Piece> pieces;
    uint64_t bytes = 0;
    int32_t next = FramesWritten;
    for (int32_t left = frames; left > 0;) {
        // With 10 frames, 3 wanted and 8 already written, this gives two pieces: frames 8 and 9,
        // then frame 0.
        if (next >= total) next = 0;
        const int32_t run = std::min(left, total - next);
        // Neighbouring frames are taken as one piece. When the run reaches the last frame, the end
        // entry of the list supplies the upper offset.
        const uint32_t size = offsets[static_cast<size_t>(next + run)] - offsets[static_cast<size_t>(next)];
        pieces.push_back({offsets[static_cast<size_t>(next)], size});
        bytes += size;
        next += run;
        left -= run;
    }
    if (Loop && next >= total) next = 0;
    FramesWritten = next;

    const uint32_t count = static_cast<uint32_t>(MPEGSamplesPerFrame) * static_cast<uint32_t>(frames);
    engine.FlushBits(true);
    // A block without frames is still written, with sample count and seek both 0, so the SWF frame
    // keeps its place in the stream.
    if (count == 0) {
        // The short record header: tag code times 64 plus the length, here the 4 bytes of count
        // and seek.
        engine.WriteWord(tagSoundStreamBlock * 64 + 4);
        engine.WriteDWord(0);
    } else {
        // A length field of 63 announces the long header, where the real length follows in 32
        // bits. It includes the 4 bytes of count and seek.
        engine.WriteWord(tagSoundStreamBlock * 64 + 63);
        engine.WriteDWord(static_cast<uint32_t>(bytes + 4));
        engine.WriteWord(static_cast<uint16_t>(count));
        engine.WriteWord(static_cast<uint16_t>(seekWritten));
        for (const Piece& piece : pieces) CopyData(engine, piece.offset, piece.size);
    }
    // Added as unsigned, because a long loop may pass the int32_t range and signed overflow would
    // be undefined.
    SamplesWritten = static_cast<int32_t>(static_cast<uint32_t>(SamplesWritten) + count);
    NextSeek = block.NextSeek;
    ReportShortfall();
}

void TFlashSound::CopyData(TBitsEngine& engine, uint64_t offset, uint64_t count) {
    std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(count, kCopyPiece)));
    // Seeks every time, as the stream may have been moved by another sound that shares it. An
    // offset past the end of a shrunken file is held at its end, where reading yields nothing and
    // silence takes over.
    SoundStream->Seek(std::min(offset, SoundStream->Size()));
    while (count > 0) {
        // A read may give less than asked, so the loop goes by what arrived until the full count
        // is written.
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(count, piece.size()));
        size_t got = SoundStream->ReadSome(piece.data(), wanted);
        if (got == 0) {
            // The file is shorter than when it was loaded: keep the record's
            // length with silence, and report it once the record is complete.
            std::fill(piece.begin(), piece.end(), SilenceByte());
            got = wanted;
            shortfall_ += got;
        }
        engine.Stream.Write(piece.data(), got);
        count -= got;
    }
}

// Called only after a record has all its bytes, so the output stays well formed even though this
// throws.
void TFlashSound::ReportShortfall() {
    if (shortfall_ == 0) return;
    const uint64_t missing = shortfall_;
    // Cleared before throwing, so that the next write does not report the same bytes again.
    shortfall_ = 0;
    throw StreamError("\"" + fileName_ + "\" gave " + std::to_string(missing) +
                      " bytes fewer than when it was loaded: it changed after loading");
}

}  // namespace marblewick
