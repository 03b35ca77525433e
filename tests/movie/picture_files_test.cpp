#include <marblewick/swf/movie/picture_files.h>

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <string>
#include <vector>

#include <marblewick/platform/errors.h>

namespace marblewick {
namespace {

// A JPEG the TurboJPEG compressor makes from 8x8 pixels of the given form.
std::vector<uint8_t> MadeJpeg(int pixelFormat, int subsampling) {
    const int channels = tjPixelSize[pixelFormat];
    std::vector<uint8_t> pixels(8 * 8 * static_cast<size_t>(channels), 0x80);
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int failed = tjCompress2(handle, pixels.data(), 8, 0, 8, pixelFormat, &out, &size, subsampling, 90, 0);
    std::vector<uint8_t> bytes;
    if (!failed) bytes.assign(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

// Colours a player does not show are named for what they are, not called
// corrupt; grey and YCbCr pass.
TEST(CheckJpeg, ColoursPlayersShow) {
    const std::vector<uint8_t> rgb = MadeJpeg(TJPF_RGB, TJSAMP_420);
    ASSERT_FALSE(rgb.empty());
    EXPECT_EQ(CheckJpeg(rgb).Width, 8u);
    const std::vector<uint8_t> grey = MadeJpeg(TJPF_GRAY, TJSAMP_GRAY);
    ASSERT_FALSE(grey.empty());
    EXPECT_EQ(CheckJpeg(grey).Height, 8u);
    const std::vector<uint8_t> cmyk = MadeJpeg(TJPF_CMYK, TJSAMP_444);
    ASSERT_FALSE(cmyk.empty());
    try {
        CheckJpeg(cmyk);
        ADD_FAILURE() << "a four-colour JPEG was taken";
    } catch (const FormatError& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.find("corrupt"), std::string::npos) << message;
        EXPECT_NE(message.find("colours, which Flash players do not show"), std::string::npos) << message;
    }
}

// The frame's coding is read from its marker: an arithmetic-coded frame
// (here a baseline one with its marker changed) is refused by name before
// anything is decoded.
TEST(CheckJpeg, ArithmeticCodingIsRefused) {
    std::vector<uint8_t> bytes = MadeJpeg(TJPF_RGB, TJSAMP_420);
    ASSERT_FALSE(bytes.empty());
    const auto frame = FindJpegFrameSize(bytes);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Marker, 0xC0);
    for (size_t i = 2; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 1] = 0xC9;
            break;
        }
    }
    try {
        CheckJpeg(bytes);
        ADD_FAILURE() << "an arithmetic-coded JPEG was taken";
    } catch (const FormatError& error) {
        EXPECT_NE(std::string(error.what()).find("arithmetic-coded (frame marker FF C9)"), std::string::npos)
            << error.what();
    }
}

}  // namespace
}  // namespace marblewick
