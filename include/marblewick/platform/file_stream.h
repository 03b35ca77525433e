// Files on disk: a seekable file stream, reading a whole file, and replacing
// a file safely (write a temporary file beside it, then rename it over the
// target), so a failed write never leaves a half-written file in place of a
// good one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <marblewick/platform/byte_stream.h>

namespace marblewick {

class FileStream : public ByteStream {
public:
    // Opens an existing regular file for reading. Throws StreamError.
    static FileStream OpenRead(const std::string& path);
    // Takes over an open file descriptor (closed with the stream).
    FileStream(int fd, const std::string& path, bool writable);
    // Size(): for a file opened for reading, its size when opened.

    size_t ReadSome(void* buffer, size_t count) override;
    void Write(const void* data, size_t count) override;
    uint64_t Position() const override;
    void Seek(uint64_t position) override;
    uint64_t Size() const override;

    // Flushes to the disk and closes; throws StreamError when that fails.
    void Close();
    const std::string& Path() const { return path_; }

private:
    struct Closer {
        void operator()(std::FILE* file) const;
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::string path_;
    // A file opened for reading is read through a buffer of its own, with
    // positioned reads: seeking and telling cost no system call, and its
    // size is the size it had when opened.
    bool reading_ = false;
    uint64_t position_ = 0;
    uint64_t size_ = 0;
    std::vector<uint8_t> buffer_;
    uint64_t bufferStart_ = 0;   // the file offset of buffer_[0]
    size_t bufferLength_ = 0;    // bytes of buffer_ that hold the file
};

// The whole content of a regular file. Throws StreamError when the path is
// missing, not a regular file, or unreadable.
std::vector<uint8_t> ReadWholeFile(const std::string& path);

// Writes a new file at path through write(): the bytes go to a temporary
// file in the same folder, which replaces path by rename once complete. When
// write() or any file operation throws, the temporary file is removed and an
// existing file at path stays as it was; so it is when SIGINT or SIGTERM
// ends the program mid-write (unless the program handles those signals
// itself). A path that exists and is not a regular file (a folder, a
// device, a FIFO) is refused with StreamError: it is never replaced.
void ReplaceFile(const std::string& path, const std::function<void(ByteStream&)>& write);

bool FileExists(const std::string& path);
// True for an existing regular file (not a FIFO, device or folder).
bool IsRegularFile(const std::string& path);

}  // namespace marblewick
