/*
 * Recognises PNG and JPEG files, decodes them to RGBA rows, and encodes such rows again. Decoding
 * reads the header first, checks the sides and the pixel total, and only then allocates the full
 * picture. The libpng calls that can fail by a jump run in small helpers that return false, and
 * their callers turn that into an exception with the message kept in a state struct. The TurboJPEG
 * calls report by return code, and a deleter owns their handles.
 */
#include <marblewick/swf/movie/picture_files.h>

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <string>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/core/zlib_streams.h>

namespace marblewick {
namespace {

std::string SizeText(uint32_t width, uint32_t height) { return std::to_string(width) + "x" + std::to_string(height); }

// The checks run from the narrowest to the widest, so the message names the first limit broken. A
// picture of 5000x4000 passes the side limit, but its 20,000,000 pixels are over the total.
void CheckSides(const char* kind, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) throw FormatError(std::string("the ") + kind + " has no pixels (" + SizeText(width, height) + ")");
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
        throw FormatError(std::string("the ") + kind + " is " + SizeText(width, height) +
                          " pixels; a bitmap side holds at most 65535");
    }
    if (uint64_t{width} * height > kMaxPicturePixels) {
        throw FormatError(std::string("the ") + kind + " is " + SizeText(width, height) + " pixels, " +
                          std::to_string(uint64_t{width} * height) +
                          " in all; players draw bitmaps of at most 16777215 pixels");
    }
}

// Lets unique_ptr own a TurboJPEG handle, for compressing as well as decompressing, so that each
// throw after its creation still frees it.
struct TurboJpegDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};

}  // namespace

PictureKind SniffPicture(std::span<const uint8_t> bytes) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= 8 && std::equal(png, png + 8, bytes.begin())) return PictureKind::Png;
    // A JPEG starts with FF D8, and the next marker starts with FF again. The length is tested
    // first, so a file too short for either signature ends as Unknown.
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return PictureKind::Jpeg;
    return PictureKind::Unknown;
}

namespace {

// libpng reports errors through a handler that leaves by longjmp. The
// functions holding its jump points keep no C++ object that the jump could
// skip: the pixels and row pointers live in the caller.
struct PngReadState {
    std::span<const uint8_t> bytes;
    // Never passes bytes.size(), because PngRead checks before it advances; the subtraction there
    // relies on it.
    size_t position = 0;
    // Filled by PngError before it jumps. A fixed array needs no allocation inside the handler,
    // and a longer text is cut to 199 characters and its zero.
    char message[200] = {};
};

void PngError(png_structp png, png_const_charp message) {
    // The text is copied before the jump, since libpng may have built it in a stack frame that the
    // jump discards. The handler must not return: libpng expects an error to end the call.
    auto* state = static_cast<PngReadState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

// With no handler given, libpng would print its warnings to stderr. A warning alone does not stop
// the reading.
void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, size_t count) {
    auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    // The count is compared with what is left, not added to the position, so a huge count cannot
    // wrap round. png_error does not return, so the copy below only runs when the bytes are there.
    if (count > state->bytes.size() - state->position) png_error(png, "the file ends inside the picture");
    std::memcpy(out, state->bytes.data() + state->position, count);
    state->position += count;
}

// Owns the two libpng structs, so they are freed on each way out of DecodePng. Info is only
// created when png exists, so testing info alone covers both allocations. The state is kept by
// address and has to outlive the reader, which its earlier declaration in DecodePng ensures.
struct PngReader {
    explicit PngReader(PngReadState& state) {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngError, PngWarning);
        if (png) info = png_create_info_struct(png);
        if (png) png_set_read_fn(png, &state, PngRead);
    }
    ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    png_structp png = nullptr;
    png_infop info = nullptr;
};

// Reads the header and sets the reader to deliver 8-bit RGBA: palettes and
// low depths expanded, tRNS to alpha, grey to RGB, 16-bit samples scaled
// (rounded) to 8, interlaced passes combined.
bool ReadPngHeader(PngReader& reader, uint32_t& width, uint32_t& height, size_t& storedRow) {
    png_structp png = reader.png;
    png_infop info = reader.info;
    // The jump point must be set before the first call that can fail, and it is dead once this
    // function returns. That is why ReadPngRows sets one of its own.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    // Taken before the conversions below, because DecodePng compares the stored size with the
    // file's. A row of 10 pixels in 16-bit RGB is 60 bytes here and 40 after the update.
    storedRow = png_get_rowbytes(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte only where the expanded picture still has no alpha channel.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // DecodePng spaces its row pointers width * 4 bytes apart, so a longer row would write past
    // its place. The error jumps to the point set above and comes back as false.
    if (png_get_rowbytes(png, info) != size_t{width} * 4) png_error(png, "unexpected row layout");
    return true;
}

bool ReadPngRows(PngReader& reader, png_bytepp rows) {
    png_structp png = reader.png;
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

DecodedPicture DecodePng(std::span<const uint8_t> bytes) {
    PngReadState state;
    state.bytes = bytes;
    PngReader reader(state);
    if (!reader.info) throw std::bad_alloc();
    DecodedPicture picture;
    size_t storedRow = 0;
    if (!ReadPngHeader(reader, picture.Width, picture.Height, storedRow)) {
        throw FormatError(std::string("not a readable PNG: ") + state.message);
    }
    CheckSides("PNG", picture.Width, picture.Height);
    // The rows as stored, each behind its filter byte, are deflated into the
    // file: they cannot be more than kMaxInflateRatio times its size.
    if (uint64_t{picture.Height} * (storedRow + 1) > bytes.size() * kMaxInflateRatio) {
        // This test stands before the resize below, so that a small file cannot ask for a large
        // buffer by its header alone.
        throw FormatError("the PNG claims " + SizeText(picture.Width, picture.Height) + " pixels, more than its " +
                          std::to_string(bytes.size()) + " bytes can hold");
    }
    picture.Rgba.resize(size_t{picture.Width} * picture.Height * 4);
    std::vector<png_bytep> rows(picture.Height);
    // The rows point into one continuous buffer, which must not be resized until the reading is
    // done. The product starts with a size_t, so it is not computed in 32 bits.
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = picture.Rgba.data() + y * picture.Width * 4;
    if (!ReadPngRows(reader, rows.data())) {
        throw FormatError(std::string("the PNG is corrupt or cut short: ") + state.message);
    }
    return picture;
}

PictureSize CheckJpeg(std::span<const uint8_t> bytes) {
    std::unique_ptr<void, TurboJpegDeleter> handle(tjInitDecompress());
    if (!handle) throw FormatError("the JPEG decoder could not start");
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                            &subsampling, &colorspace) != 0) {
        throw FormatError(std::string("not a readable JPEG: ") + tjGetErrorStr2(handle.get()));
    }
    CheckSides("JPEG", static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    // What players decode: Huffman-coded frames of grey or YCbCr pixels.
    if (const auto frame = FindJpegFrameSize(bytes); frame && frame->Marker != 0xC0 && frame->Marker != 0xC1 &&
                                                     frame->Marker != 0xC2) {
        // Only C0, C1 and C2 pass the test above. Of the others, those from C9 on are the
        // arithmetic-coded frames: C9 is reported as such, C3 as lossless or hierarchical. When no
        // frame is found, the decoding below has the last word.
        const bool arithmetic = frame->Marker >= 0xC9;
        std::ostringstream marker;
        // The marker is widened to int, since a stream would print a uint8_t as a character
        // instead of as hex digits.
        marker << std::hex << std::uppercase << int{frame->Marker};
        throw FormatError(std::string("the JPEG is ") + (arithmetic ? "arithmetic-coded" : "lossless or hierarchical") +
                          " (frame marker FF " + marker.str() +
                          "), which Flash players do not decode; save it as a baseline or progressive JPEG");
    }
    if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) {
        throw FormatError(std::string("the JPEG holds ") + (colorspace == TJCS_CMYK ? "CMYK" : "YCCK") +
                          " colours, which Flash players do not show; save it with RGB colours");
    }
    // Decoding at one eighth still reads the whole compressed stream, so damage shows, but needs
    // little memory: 800x600 becomes 100x75, or 22,500 bytes instead of 1,440,000. TJSCALED rounds
    // up, so a side of 1 stays 1.
    const tjscalingfactor eighth{1, 8};
    const int scaledWidth = TJSCALED(width, eighth), scaledHeight = TJSCALED(height, eighth);
    std::vector<uint8_t> scaled(size_t(scaledWidth) * size_t(scaledHeight) * 3);
    // A warning (data cut short, say) counts as an error: a player would
    // show made-up pixels.
    if (tjDecompress2(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), scaled.data(),
                      scaledWidth, 0, scaledHeight, TJPF_RGB, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
        throw FormatError(std::string("the JPEG is corrupt or cut short: ") + tjGetErrorStr2(handle.get()));
    }
    return {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

DecodedPicture DecodeJpeg(std::span<const uint8_t> bytes) {
    // The check gives the size that the buffer is made from and refuses what players cannot show.
    // The picture is then decoded a second time, at full size; TJPF_RGBA output gets an alpha of
    // 255 from the library.
    const PictureSize size = CheckJpeg(bytes);
    std::unique_ptr<void, TurboJpegDeleter> handle(tjInitDecompress());
    if (!handle) throw FormatError("the JPEG decoder could not start");
    DecodedPicture picture{size.Width, size.Height, std::vector<uint8_t>(size_t{size.Width} * size.Height * 4)};
    if (tjDecompress2(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), picture.Rgba.data(),
                      static_cast<int>(size.Width), 0, static_cast<int>(size.Height), TJPF_RGBA,
                      TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
        throw FormatError(std::string("the JPEG is corrupt or cut short: ") + tjGetErrorStr2(handle.get()));
    }
    return picture;
}

namespace {

// Lives in EncodePng's frame, outside the frame that the error jump leaves, so the vector and the
// string are still destroyed normally.
struct PngWriteState {
    std::vector<uint8_t> bytes;
    std::string message;
};

void PngWriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
    // libpng hands over its output in many pieces, in file order, so each is appended.
    state->bytes.insert(state->bytes.end(), data, data + length);
}

void PngWriteError(png_structp png, png_const_charp message) {
    static_cast<PngWriteState*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void PngWriteWarning(png_structp, png_const_charp) {}

// The rows written behind libpng's error jump, in a frame of their own with
// nothing in it to unwind.
bool WritePngRows(png_structp png, png_infop info, uint32_t width, uint32_t height, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
    // The rows are addressed by width and height alone, so a buffer of another length would be
    // read past its end or only in part.
    if (width == 0 || height == 0 || rgba.size() != size_t{width} * height * 4) {
        throw ValueError("pixels for a PNG do not match its size of " + std::to_string(width) + "x" +
                         std::to_string(height));
    }
    PngWriteState state;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, PngWriteError, PngWriteWarning);
    if (!png) throw std::bad_alloc();
    png_infop info = png_create_info_struct(png);
    if (!info) {
        // Nothing owns the write struct here, so it is freed by hand before the throw.
        png_destroy_write_struct(&png, nullptr);
        throw std::bad_alloc();
    }
    png_set_write_fn(png, &state, PngWriteBytes, nullptr);
    std::vector<png_bytep> rows(height);
    // libpng's row type is not const, though writing only reads the rows.
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = const_cast<png_bytep>(rgba.data() + y * width * 4);
    const bool written = WritePngRows(png, info, width, height, rows.data());
    // Destroyed before the result is looked at, so success and failure both free the structs.
    png_destroy_write_struct(&png, &info);
    if (!written) throw StreamError("the PNG encoder failed: " + state.message);
    // A member of a local is not moved by itself on return, so the move avoids copying the whole
    // file.
    return std::move(state.bytes);
}

std::vector<uint8_t> EncodeJpeg(uint32_t width, uint32_t height, std::span<const uint8_t> rgba, int quality) {
    if (quality < 1 || quality > 100) throw ValueError("a JPEG quality is 1 to 100, not " + std::to_string(quality));
    if (width == 0 || height == 0 || rgba.size() != size_t{width} * height * 4) {
        throw ValueError("pixels for a JPEG do not match its size of " + std::to_string(width) + "x" +
                         std::to_string(height));
    }
    std::unique_ptr<void, TurboJpegDeleter> handle(tjInitCompress());
    if (!handle) throw StreamError("the JPEG encoder could not start");
    // Starting from null tells TurboJPEG to allocate the output itself and grow it as needed. The
    // buffer then has to go back through tjFree.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // JPEG has no alpha, so the fourth byte of each pixel is ignored. The 4:2:0 sampling halves
    // the colour detail in both directions.
    if (tjCompress2(handle.get(), rgba.data(), static_cast<int>(width), 0, static_cast<int>(height), TJPF_RGBA, &out,
                    &size, TJSAMP_420, quality, TJFLAG_ACCURATEDCT) != 0) {
        // The text is copied out while the handle that may hold it is still alive. The output may
        // have been allocated before the failure, so it is freed here too.
        const std::string message = tjGetErrorStr2(handle.get());
        tjFree(out);
        throw StreamError("the JPEG encoder failed: " + message);
    }
    std::vector<uint8_t> jpeg(out, out + size);
    tjFree(out);
    return jpeg;
}

}  // namespace marblewick
