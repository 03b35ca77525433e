#include <marblewick/swf/core/swf_stream.h>

#include <marblewick/platform/file_stream.h>

namespace marblewick {

TBasedSWFStream::TBasedSWFStream() { SetPixelUnits(false); }

TBasedSWFStream::TBasedSWFStream(int32_t left, int32_t top, int32_t right, int32_t bottom, float frameRate)
    : TBasedSWFStream() {
    FrameSize = TRect{left, top, right, bottom};
    SetFrameRate(frameRate);
}

void TBasedSWFStream::SetCompressed(bool value) {
    Compressed = value;
    if (value && Version < 6) Version = 6;
}

void TBasedSWFStream::SetVersion(uint8_t value) { Version = (Compressed && value < 6) ? 6 : value; }

void TBasedSWFStream::SetPixelUnits(bool value) {
    PixelUnits = value;
    PixelMultiplier = value ? 20 : 1;
}

SwfHeader TBasedSWFStream::Header() const {
    SwfHeader header;
    header.Signature = Signature;
    header.Version = Version;
    header.FileLength = FileLength;
    header.FrameSize = RectToSWFRect(FrameSize, false);
    header.FrameRate = FrameRate;
    header.FrameCount = FrameCount;
    return header;
}

uint32_t TBasedSWFStream::HeaderSize() const {
    return static_cast<uint32_t>(kSwfOpeningSize) + SwfHeaderRestSize(Header());
}

void TBasedSWFStream::SaveToStream(ByteStream& output) {
    // A body never built would leave the file without its End tag.
    if (Body.Size() == 0) BuildBody();
    if (Compressed && Version < 6) Version = 6;
    Signature = Compressed ? std::array<char, 3>{'C', 'W', 'S'} : std::array<char, 3>{'F', 'W', 'S'};
    SwfHeader header = Header();
    WriteSwfFile(output, header, Body);
    FileLength = header.FileLength;
    Body.Seek(Body.Size());
}

void TBasedSWFStream::SaveToFile(const std::string& path) {
    ReplaceFile(path, [this](ByteStream& out) { SaveToStream(out); });
}

}  // namespace marblewick
