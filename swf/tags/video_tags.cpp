/*
 * Reads, writes, copies and visits embedded video: one tag declares a stream with its size, codec
 * and filter flags, another carries a single packet and names its stream by StreamID. The frame
 * tag handles its two numbers itself and leaves writing the packet to its base class. Packets are
 * passed through as bytes, without decoding.
 */
#include <marblewick/swf/tags/video_tags.h>

#include <vector>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>

namespace marblewick {

void TSWFVideoFrame::Assign(const TBasedSWFObject& source) {
    TSWFDataObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFVideoFrame&>(source);
    FrameNum = other.FrameNum;
    StreamID = other.StreamID;
}

void TSWFVideoFrame::ReadBody(TBitsEngine& engine) {
    // Must come before the subtraction below. A body of 4 bytes gives an empty packet, one of 10 a
    // packet of 6.
    if (BodySize < 4) throw FormatError("a VideoFrame body needs 4 bytes before its packet");
    StreamID = engine.ReadWord();
    FrameNum = engine.ReadWord();
    std::vector<uint8_t> packet(BodySize - 4);
    // data() of an empty vector may be null, so nothing is read for an empty packet.
    if (!packet.empty()) engine.Stream.ReadExact(packet.data(), packet.size());
    SetOwnedData(std::move(packet));
}

void TSWFVideoFrame::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(StreamID);
    engine.WriteWord(FrameNum);
    WriteData(engine);
}

void TSWFDefineVideoStream::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineVideoStream&>(source);
    CharacterID = other.CharacterID;
    NumFrames = other.NumFrames;
    Width = other.Width;
    Height = other.Height;
    VideoFlagsDeblocking = other.VideoFlagsDeblocking;
    VideoFlagsSmoothing = other.VideoFlagsSmoothing;
    CodecID = other.CodecID;
}

void TSWFDefineVideoStream::ReadBody(TBitsEngine& engine) {
    CharacterID = engine.ReadWord();
    NumFrames = engine.ReadWord();
    Width = engine.ReadWord();
    Height = engine.ReadWord();
    const uint8_t flags = engine.ReadByte();
    // Bit 0 is smoothing, bits 1 to 3 are deblocking: 0x05 reads as deblocking 2 with smoothing
    // on, and WriteBody packs (2 << 1) | 1 into 0x05 again. The upper four bits are not kept and
    // are written as 0.
    VideoFlagsDeblocking = (flags >> 1) & 7;
    VideoFlagsSmoothing = flags & 1;
    CodecID = engine.ReadByte();
}

void TSWFDefineVideoStream::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(CharacterID);
    engine.WriteWord(NumFrames);
    engine.WriteWord(Width);
    engine.WriteWord(Height);
    engine.WriteByte(static_cast<uint8_t>(((VideoFlagsDeblocking & 7) << 1) | (VideoFlagsSmoothing ? 1 : 0)));
    engine.WriteByte(CodecID);
}

void TSWFDefineVideoStream::Fields(FieldVisitor& v) {
    Field(v, "CharacterID", CharacterID);
    Field(v, "NumFrames", NumFrames);
    Field(v, "Width", Width);
    Field(v, "Height", Height);
    Field(v, "VideoFlagsDeblocking", VideoFlagsDeblocking);
    Field(v, "VideoFlagsSmoothing", VideoFlagsSmoothing);
    Field(v, "CodecID", CodecID);
}

void TSWFVideoFrame::Fields(FieldVisitor& v) {
    Field(v, "StreamID", StreamID);
    Field(v, "FrameNum", FrameNum);
    DataField(v, "Data");
}

}  // namespace marblewick
