/*
 * Turns an SwfHeader and a tag body into a complete SWF file, and header bytes back into an
 * SwfHeader. The header has two parts: eight opening bytes that are stored plain, and a rest of
 * variable length with the bit-packed frame rectangle, rate and count, which is compressed
 * together with the body. Reading therefore takes two calls: the signature from ReadSwfOpening
 * tells the caller whether to decompress before handing the rest to ReadSwfHeaderRest.
 */
#include <marblewick/swf/core/swf_header.h>

#include <string>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/core/lzma_streams.h>
#include <marblewick/swf/core/zlib_streams.h>

namespace marblewick {
namespace {

// A FrameSizeBits of 0 means no width was set, so one is worked out from the side of largest
// magnitude.
int FieldBits(const SwfHeader& header) {
    const TSWFRectRec& r = header.FrameSize;
    return header.FrameSizeBits ? header.FrameSizeBits : SignedBitCount(MaxAbs(r.Xmin, r.Xmax, r.Ymin, r.Ymax));
}

}  // namespace

uint32_t SwfHeaderRestSize(const SwfHeader& header) {
    // Five bits of width and four sides, rounded up to whole bytes, then two 16-bit words: 15-bit
    // sides make 65 bits, so 9 bytes plus 4 give 13.
    return static_cast<uint32_t>((5 + 4 * FieldBits(header) + 7) / 8) + 4;
}

size_t SwfHeaderRestSize(uint8_t firstByte) { return (5 + 4 * static_cast<size_t>(firstByte >> 3) + 7) / 8 + 4; }

void WriteSwfFile(ByteStream& out, SwfHeader& header, MemoryStream& body) {
    const int bits = FieldBits(header);
    const TSWFRectRec& r = header.FrameSize;
    for (const int32_t side : {r.Xmin, r.Xmax, r.Ymin, r.Ymax}) {
        // The width itself goes into a five-bit field, so 31 is the most it can state. Checking
        // first means nothing has reached out when this throws.
        if (bits > 31 || !FitsSignedBits(side, bits)) {
            throw ValueError("FrameSizeBits: " + std::to_string(bits) + " bits cannot hold " + std::to_string(side));
        }
    }
    MemoryStream rest;
    TBitsEngine engine(rest);
    engine.WriteBits(static_cast<uint32_t>(bits), 5);
    for (const int32_t side : {r.Xmin, r.Xmax, r.Ymin, r.Ymax}) engine.WriteBits(static_cast<uint32_t>(side), bits);
    engine.FlushBits(true);
    engine.WriteWord(header.FrameRate);
    engine.WriteWord(header.FrameCount);
    // Counts the uncompressed file, so it is taken before rest is inserted into body, which would
    // count it twice.
    const uint64_t length = kSwfOpeningSize + rest.Size() + body.Size();
    if (length > UINT32_MAX) {
        throw ValueError("FileLength: the movie outgrows the 4 GiB a file length can state (" +
                         std::to_string(length) + " bytes)");
    }
    header.FileLength = static_cast<uint32_t>(length);
    const uint32_t n = header.FileLength;
    const uint8_t opening[kSwfOpeningSize] = {static_cast<uint8_t>(header.Signature[0]),
                                              static_cast<uint8_t>(header.Signature[1]),
                                              static_cast<uint8_t>(header.Signature[2]),
                                              header.Version,
                                              static_cast<uint8_t>(n),
                                              static_cast<uint8_t>(n >> 8),
                                              static_cast<uint8_t>(n >> 16),
                                              static_cast<uint8_t>(n >> 24)};
    out.Write(opening, sizeof opening);
    if (!header.Compressed()) {
        out.Write(rest.View().data(), rest.Size());
        out.Write(body.View().data(), body.Size());
        return;
    }
    // The rest of the header is compressed with the body: it goes in front
    // of the body for as long as that takes, which spares a copy of the body.
    const size_t end = static_cast<size_t>(body.Position());
    body.Insert(0, rest.View());
    try {
        if (header.Lzma()) {
            LzmaCompressWhole(body.View(), out);
        } else {
            DeflateWhole(body.View(), out);
        }
    } catch (...) {
        // The caller gets its body and position back even when compression fails.
        body.Erase(0, rest.Size());
        body.Seek(end);
        throw;
    }
    body.Erase(0, rest.Size());
    body.Seek(end);
}

SwfHeader ReadSwfOpening(std::span<const uint8_t> opening) {
    const auto startsWith = [&](const char* signature) {
        // Stops at the end of short input, so a file holding just "CW" is reported as too short,
        // not as a bad signature.
        for (size_t i = 0; i < 3 && i < opening.size(); ++i) {
            if (opening[i] != static_cast<uint8_t>(signature[i])) return false;
        }
        return true;
    };
    if (!startsWith("CWS") && !startsWith("FWS") && !startsWith("ZWS")) {
        throw FormatError("not an SWF file: the signature is none of FWS, CWS and ZWS");
    }
    if (opening.size() < kSwfOpeningSize) {
        throw FormatError("file too short for an SWF header: " + std::to_string(opening.size()) + " bytes");
    }
    SwfHeader header;
    header.Signature = {static_cast<char>(opening[0]), static_cast<char>(opening[1]), static_cast<char>(opening[2])};
    header.Version = opening[3];
    header.FileLength = uint32_t{opening[4]} | (uint32_t{opening[5]} << 8) | (uint32_t{opening[6]} << 16) |
                        (uint32_t{opening[7]} << 24);
    return header;
}

void ReadSwfHeaderRest(std::span<const uint8_t> rest, SwfHeader& header) {
    ReadView view(rest);
    TBitsEngine engine(view);
    // The top five bits of the first byte are the stored width; keeping it lets WriteSwfFile write
    // the rectangle at the same width.
    header.FrameSizeBits = static_cast<uint8_t>(rest.empty() ? 0 : rest[0] >> 3);
    const TRect rect = engine.ReadRect();
    header.FrameSize = {rect.Left, rect.Right, rect.Top, rect.Bottom};
    header.FrameRate = engine.ReadWord();
    header.FrameCount = engine.ReadWord();
}

}  // namespace marblewick
