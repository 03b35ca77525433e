/*
 * Holds a movie's header settings and writes them with its body as a finished SWF file.
 * SaveToStream builds the body if it is empty, derives the signature from the compression, and
 * passes a fresh SwfHeader to WriteSwfFile. The setters and SaveToStream keep Version at or above
 * what the chosen compression needs.
 */
#include <marblewick/swf/core/swf_stream.h>

#include <marblewick/platform/file_stream.h>

#include <algorithm>

namespace marblewick {

TBasedSWFStream::TBasedSWFStream() { SetPixelUnits(false); }

TBasedSWFStream::TBasedSWFStream(int32_t left, int32_t top, int32_t right, int32_t bottom, float frameRate)
    : TBasedSWFStream() {
    FrameSize = TRect{left, top, right, bottom};
    SetFrameRate(frameRate);
}

uint8_t CompressionVersion(SwfCompression compression) {
    switch (compression) {
        case SwfCompression::Zlib:
            return 6;
        case SwfCompression::Lzma:
            return 13;
        default:
            return 1;
    }
}

void TBasedSWFStream::SetCompression(SwfCompression value) {
    Compression = value;
    // This can raise the version but not lower it: going from Lzma back to no compression leaves
    // 13 in place.
    Version = std::max(Version, CompressionVersion(value));
}

// A request below the compression's minimum is lifted to it: 5 with Zlib becomes 6.
void TBasedSWFStream::SetVersion(uint8_t value) { Version = std::max(value, CompressionVersion(Compression)); }

void TBasedSWFStream::SetPixelUnits(bool value) {
    PixelUnits = value;
    // SWF coordinates are in twips, twenty to a pixel.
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
    Version = std::max(Version, CompressionVersion(Compression));
    Signature = {Compression == SwfCompression::Zlib   ? 'C'
                 : Compression == SwfCompression::Lzma ? 'Z'
                                                       : 'F',
                 'W', 'S'};
    SwfHeader header = Header();
    WriteSwfFile(output, header, Body);
    // WriteSwfFile sets the length in the local header, so it has to be copied back.
    FileLength = header.FileLength;
    Body.Seek(Body.Size());
}

void TBasedSWFStream::SaveToFile(const std::string& path) {
    ReplaceFile(path, [this](ByteStream& out) { SaveToStream(out); });
}

}  // namespace marblewick
