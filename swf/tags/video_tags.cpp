#include "swf/tags/video_tags.h"

#include <vector>

#include "platform/byte_stream.h"
#include "platform/errors.h"

namespace marblewick {

void TSWFVideoFrame::Assign(const TBasedSWFObject& source) {
    TSWFDataObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFVideoFrame&>(source);
    FrameNum = other.FrameNum;
    StreamID = other.StreamID;
}

void TSWFVideoFrame::ReadBody(TBitsEngine& engine) {
    if (BodySize < 4) throw FormatError("a VideoFrame body needs 4 bytes before its packet");
    StreamID = engine.ReadWord();
    FrameNum = engine.ReadWord();
    std::vector<uint8_t> packet(BodySize - 4);
    if (!packet.empty()) engine.Stream.ReadExact(packet.data(), packet.size());
    SetOwnedData(std::move(packet));
}

void TSWFVideoFrame::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(StreamID);
    engine.WriteWord(FrameNum);
    WriteData(engine);
}

}  // namespace marblewick
