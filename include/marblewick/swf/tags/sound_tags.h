// The sound tags: DefineSound (an event sound with all its data), StartSound
// (plays an event sound), SoundStreamHead and SoundStreamHead2 (the format of
// the sound streamed frame by frame) and SoundStreamBlock (one frame's share
// of that sound).
#pragma once

#include <cstdint>
#include <vector>

#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

// SWF sound format codes.
enum SoundFormatCode : uint8_t {
    soundUncompressedNative = 0,
    soundADPCM = 1,
    soundMP3 = 2,
    soundUncompressedLE = 3,
    soundNellymoser16k = 4,
    soundNellymoser8k = 5,
    soundNellymoser = 6,
    soundSpeex = 11,
};

// SWF sound rate codes.
enum SoundRateCode : uint8_t { rate5k = 0, rate11k = 1, rate22k = 2, rate44k = 3 };

class TSWFDefineSound : public TSWFDataObject {
public:
    TSWFDefineSound() : TSWFDataObject(tagDefineSound) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::optional<uint16_t> CharacterId() const override { return SoundId; }

    uint16_t SeekSamples = 0;  // MP3 only
    uint8_t SoundFormat = 0;
    uint16_t SoundId = 0;
    uint8_t SoundRate = 0;
    int32_t SoundSampleCount = 0;  // per channel
    bool SoundSize = false;        // 16-bit samples
    bool SoundType = false;        // stereo
};

// One point of a sound envelope: a position in 44.1 kHz samples and the
// levels of the two channels (0..32768).
struct TSWFSoundEnvelope {
    uint32_t Pos44 = 0;
    uint16_t LeftLevel = 0;
    uint16_t RightLevel = 0;
    bool operator==(const TSWFSoundEnvelope&) const = default;
};

// How an event sound is played: the SOUNDINFO record. The Has… flags follow
// from the fields' presence and are written from them.
struct TSWFSoundInfo {
    bool SyncStop = false;
    bool SyncNoMultiple = false;
    bool HasEnvelope = false;
    bool HasLoops = false;
    bool HasOutPoint = false;
    bool HasInPoint = false;
    uint32_t InPoint = 0;
    uint32_t OutPoint = 0;
    uint16_t LoopCount = 0;
    std::vector<TSWFSoundEnvelope> Envelope;  // at most 255 points

    void Fields(FieldVisitor& v);
    void Read(TBitsEngine& engine);
    void Write(TBitsEngine& engine) const;
    bool operator==(const TSWFSoundInfo&) const = default;
};

// Starts (or with SyncStop, stops) the event sound SoundId.
class TSWFStartSound : public TSWFObject {
public:
    explicit TSWFStartSound(uint16_t soundId = 0) : TSWFObject(tagStartSound), SoundId(soundId) {}
    void Assign(const TBasedSWFObject& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    uint16_t SoundId = 0;
    TSWFSoundInfo SoundInfo;
};

// Starts the event sound a script class names (ActionScript 3 movies bind
// sounds to classes with SymbolClass).
class TSWFStartSound2 : public TSWFObject {
public:
    TSWFStartSound2() : TSWFObject(tagStartSound2) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 9; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    std::string SoundClassName;
    TSWFSoundInfo SoundInfo;
};

class TSWFSoundStreamHead : public TSWFObject {
public:
    TSWFSoundStreamHead() : TSWFObject(tagSoundStreamHead) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    int32_t LatencySeek = 0;  // MP3 only; its low 16 bits are written as SI16
    uint8_t PlaybackSoundRate = 0;
    bool PlaybackSoundSize = false;
    bool PlaybackSoundType = false;
    uint8_t StreamSoundCompression = 0;
    uint8_t StreamSoundRate = 0;
    uint16_t StreamSoundSampleCount = 0;  // per block, that is per SWF frame
    bool StreamSoundSize = false;
    bool StreamSoundType = false;
    // MP3 only: the body carries LatencySeek. Heads read without it are
    // written back without it.
    bool HasLatencySeek = true;
    // The playback byte's four high bits, which players ignore.
    uint8_t Reserved = 0;
    // Bytes after the fields, kept as stored.
    std::vector<uint8_t> TrailingBytes;

protected:
    explicit TSWFSoundStreamHead(uint16_t tagID) : TSWFObject(tagID) {}
};

class TSWFSoundStreamHead2 : public TSWFSoundStreamHead {
public:
    TSWFSoundStreamHead2() : TSWFSoundStreamHead(tagSoundStreamHead2) {}
    uint8_t RequiredVersion() const override;
};

// One block of the stream sound. The movie sound writes blocks itself; this
// class reads them (and can write one) for tools. The body is the sound data,
// which for MP3 starts with the block's sample count and seek value; whether
// a block is MP3 follows from the stream head before it, so the reader must
// be told.
class TSWFSoundStreamBlock : public TSWFDataObject {
public:
    TSWFSoundStreamBlock() : TSWFDataObject(tagSoundStreamBlock) {}
    void Assign(const TBasedSWFObject& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    bool IsMP3 = false;          // set before reading
    uint16_t SampleCount = 0;    // MP3 only
    int16_t SeekSamples = 0;     // MP3 only
};

// The sample rate in Hz that a rate code stands for (5512, 11025, 22050,
// 44100); 0 for a code above 3.
uint32_t SoundRateHz(uint8_t rateCode);
// The rate code of a sample rate, or -1 for a rate SWF cannot state.
int SoundRateCode(uint32_t hz);

}  // namespace marblewick
