// The video tags: DefineVideoStream, the character of an embedded video
// stream, and VideoFrame, one frame of it.
#pragma once

#include <cstdint>

#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

// One video packet of the stream StreamID. The body holds StreamID, then
// FrameNum, then the packet as the rest of the body.
class TSWFVideoFrame : public TSWFDataObject {
public:
    TSWFVideoFrame() : TSWFDataObject(tagVideoFrame) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 6; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    uint16_t FrameNum = 0;
    uint16_t StreamID = 0;
};

// The version a video codec needs: Sorenson H.263 (2) 6, screen video (3) 7,
// On2 VP6, VP6 with alpha and screen video 2 (4 to 6) 8.
constexpr uint8_t VideoCodecVersion(uint8_t codec) { return codec <= 2 ? 6 : codec == 3 ? 7 : 8; }

// The video character: its frame count, picture size, smoothing and codec.
class TSWFDefineVideoStream : public TSWFObject {
public:
    TSWFDefineVideoStream() : TSWFObject(tagDefineVideoStream) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return VideoCodecVersion(CodecID); }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::optional<uint16_t> CharacterId() const override { return CharacterID; }

    uint16_t CharacterID = 0;
    uint16_t NumFrames = 0;
    uint16_t Width = 0;   // pixels
    uint16_t Height = 0;  // pixels
    uint8_t VideoFlagsDeblocking = 0;  // 3 bits
    bool VideoFlagsSmoothing = false;
    uint8_t CodecID = 0;
};

}  // namespace marblewick
