// The video tags: VideoFrame, one frame of an embedded video stream.
#pragma once

#include <cstdint>

#include "swf/tags/tag_base.h"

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

    uint16_t FrameNum = 0;
    uint16_t StreamID = 0;
};

}  // namespace marblewick
