#include <marblewick/swf/core/swf_stream.h>

#include <marblewick/platform/file_stream.h>
#include <marblewick/swf/core/zlib_streams.h>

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

uint32_t TBasedSWFStream::HeaderSize() const {
    const int n = SignedBitCount(MaxAbs(FrameSize.Left, FrameSize.Top, FrameSize.Right, FrameSize.Bottom));
    return 12 + static_cast<uint32_t>((5 + 4 * n + 7) / 8);
}

void TBasedSWFStream::WriteHeader(ByteStream& stream, int mode) {
    if (mode < 2) {
        const uint8_t block[8] = {static_cast<uint8_t>(Signature[0]), static_cast<uint8_t>(Signature[1]),
                                  static_cast<uint8_t>(Signature[2]), Version,
                                  static_cast<uint8_t>(FileLength), static_cast<uint8_t>(FileLength >> 8),
                                  static_cast<uint8_t>(FileLength >> 16), static_cast<uint8_t>(FileLength >> 24)};
        stream.Write(block, sizeof block);
    }
    if (mode == 0 || mode == 2) {
        TBitsEngine engine(stream);
        engine.WriteRect(FrameSize);
        engine.WriteWord(FrameRate);
        engine.WriteWord(FrameCount);
    }
}

void TBasedSWFStream::SaveToStream(ByteStream& output) {
    // A body never built would leave the file without its End tag.
    if (Body.Size() == 0) BuildBody();
    FileLength = static_cast<uint32_t>(Body.Size() + HeaderSize());
    Body.Seek(0);
    if (Compressed) {
        Signature = {'C', 'W', 'S'};
        if (Version < 6) Version = 6;
        WriteHeader(output, 1);
        // The rest of the header is compressed with the body: it goes in
        // front of the body for as long as that takes.
        MemoryStream head;
        WriteHeader(head, 2);
        Body.Insert(0, head.View());
        try {
            DeflateWhole(Body.View(), output);
        } catch (...) {
            Body.Erase(0, head.Size());
            throw;
        }
        Body.Erase(0, head.Size());
    } else {
        Signature = {'F', 'W', 'S'};
        WriteHeader(output, 0);
        output.Write(Body.Bytes().data(), Body.Bytes().size());
    }
    Body.Seek(Body.Size());
}

void TBasedSWFStream::SaveToFile(const std::string& path) {
    ReplaceFile(path, [this](ByteStream& out) { SaveToStream(out); });
}

}  // namespace marblewick
