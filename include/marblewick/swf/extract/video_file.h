// A movie's embedded video as an FLV file: each VideoFrame's packet in a
// video tag at the time the movie shows it, and the movie's MP3 stream
// sound, when it has one, as the file's audio.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace marblewick {

// One VideoFrame's packet, as the movie carries it, and when it is shown.
struct TimedVideoPacket {
    uint32_t TimeMs = 0;
    std::vector<uint8_t> Packet;
};

// The MP3 frames of a stream sound, played from the start of the movie.
struct FlvMp3Audio {
    std::span<const uint8_t> Frames;
    bool Stereo = false;
};

// The FLV frame type of a packet: 1 a key frame, 2 an inter frame, 3 a
// disposable inter frame, as its codec's picture header says; 2 when the
// header cannot be read.
uint8_t VideoPacketFrameType(uint8_t codec, std::span<const uint8_t> packet);

// An FLV file of the packets, in the order given, and the audio. Packets go
// in as FLV carries each codec: a header byte of frame type and codec in
// front (screen video packets that already start with one keep it), VP6
// with its adjustment byte (the pixels the picture's macroblocks reach past
// width and height). Audio tags carry one MP3 frame each, at the time of its
// first sample. Throws ValueError for a packet larger than an FLV tag holds.
std::vector<uint8_t> FlvFile(uint8_t codec, uint16_t width, uint16_t height, std::span<const TimedVideoPacket> video,
                             const FlvMp3Audio& audio = {});

}  // namespace marblewick
