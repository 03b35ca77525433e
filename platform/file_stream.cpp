#include <marblewick/platform/file_stream.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <csignal>
#include <mutex>
#include <cerrno>
#include <cstring>
#include <utility>

#include <marblewick/platform/errors.h>

namespace marblewick {
namespace {

[[noreturn]] void ThrowErrno(const std::string& what, const std::string& path, int err) {
    throw StreamError(what + " \"" + path + "\": " + std::strerror(err));
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    return path.substr(0, slash + 1);
}

}  // namespace

void FileStream::Closer::operator()(std::FILE* file) const {
    if (file) std::fclose(file);
}

FileStream::FileStream(int fd, const std::string& path, bool writable) : path_(path) {
    std::FILE* file = ::fdopen(fd, writable ? "wb" : "rb");
    if (!file) {
        const int err = errno;
        ::close(fd);
        ThrowErrno("cannot open", path, err);
    }
    file_.reset(file);
    if (!writable) {
        reading_ = true;
        struct stat info {};
        if (::fstat(fd, &info) != 0) ThrowErrno("cannot examine", path, errno);
        size_ = static_cast<uint64_t>(info.st_size);
    }
}

FileStream FileStream::OpenRead(const std::string& path) {
    // Without blocking, so that a FIFO or a device is refused, not waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) ThrowErrno("cannot open", path, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int err = errno;
        ::close(fd);
        ThrowErrno("cannot examine", path, err);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw StreamError("\"" + path + "\" is not a regular file");
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        ThrowErrno("cannot read", path, err);
    }
    return FileStream(fd, path, false);
}

namespace {

constexpr size_t kReadBuffer = 64 * 1024;

// pread until it gives an answer other than an interruption.
size_t ReadAt(int fd, void* buffer, size_t count, uint64_t offset, const std::string& path) {
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, count, static_cast<off_t>(offset));
        if (got >= 0) return static_cast<size_t>(got);
        if (errno != EINTR) ThrowErrno("cannot read", path, errno);
    }
}

}  // namespace

size_t FileStream::ReadSome(void* buffer, size_t count) {
    if (count == 0) return 0;
    if (reading_) {
        if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferLength_) {
            // Large reads go straight to the caller.
            if (count >= kReadBuffer) {
                const size_t got = ReadAt(::fileno(file_.get()), buffer, count, position_, path_);
                position_ += got;
                return got;
            }
            buffer_.resize(kReadBuffer);
            bufferStart_ = position_;
            bufferLength_ = ReadAt(::fileno(file_.get()), buffer_.data(), buffer_.size(), position_, path_);
            if (bufferLength_ == 0) return 0;
        }
        const size_t offset = static_cast<size_t>(position_ - bufferStart_);
        const size_t got = std::min(count, bufferLength_ - offset);
        std::memcpy(buffer, buffer_.data() + offset, got);
        position_ += got;
        return got;
    }
    const size_t got = std::fread(buffer, 1, count, file_.get());
    if (got == 0 && std::ferror(file_.get())) ThrowErrno("cannot read", path_, errno);
    return got;
}

void FileStream::Write(const void* data, size_t count) {
    if (count == 0) return;
    // A large write goes out in slices, and the system is asked to start
    // putting each on the disk at once (without waiting for it): the sync at
    // Close then finds most of the file written, where it would otherwise
    // start on all of it there.
    constexpr size_t kSlice = 4 * 1024 * 1024;
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (count > 0) {
        const size_t slice = std::min(count, kSlice);
        if (std::fwrite(bytes, 1, slice, file_.get()) != slice) ThrowErrno("cannot write", path_, errno);
        bytes += slice;
        count -= slice;
        if (slice == kSlice) {
            if (std::fflush(file_.get()) != 0) ThrowErrno("cannot write", path_, errno);
            ::sync_file_range(::fileno(file_.get()), 0, 0, SYNC_FILE_RANGE_WRITE);  // a hint: failure is harmless
        }
    }
}

uint64_t FileStream::Position() const {
    if (reading_) return position_;
    const off_t position = ::ftello(file_.get());
    if (position < 0) ThrowErrno("cannot tell the position in", path_, errno);
    return static_cast<uint64_t>(position);
}

void FileStream::Seek(uint64_t position) {
    if (reading_) {
        if (position > static_cast<uint64_t>(INT64_MAX)) throw StreamError("cannot seek in \"" + path_ + "\": beyond any file");
        position_ = position;
        return;
    }
    if (::fseeko(file_.get(), static_cast<off_t>(position), SEEK_SET) != 0) {
        ThrowErrno("cannot seek in", path_, errno);
    }
}

uint64_t FileStream::Size() const {
    if (reading_) return size_;
    if (std::fflush(file_.get()) != 0) ThrowErrno("cannot flush", path_, errno);
    struct stat info {};
    if (::fstat(::fileno(file_.get()), &info) != 0) ThrowErrno("cannot examine", path_, errno);
    return static_cast<uint64_t>(info.st_size);
}

void FileStream::Close() {
    std::FILE* file = file_.release();
    if (!file) return;
    int err = 0;
    if (std::fflush(file) != 0) err = errno;
    if (err == 0 && ::fsync(::fileno(file)) != 0 && errno != EINVAL) err = errno;
    if (std::fclose(file) != 0 && err == 0) err = errno;
    if (err != 0) ThrowErrno("cannot finish writing", path_, err);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    FileStream file = FileStream::OpenRead(path);
    std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t got = file.ReadSome(bytes.data() + done, bytes.size() - done);
        if (got == 0) break;  // the file shrank while we read it
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

namespace {

// The temporary file being written, for the signal handler to remove when
// SIGINT or SIGTERM ends the program mid-write. Fixed storage: the handler
// may only read it.
char g_temporary[4096];
volatile std::sig_atomic_t g_writing = 0;

void RemoveTemporaryAndDie(int signal) {
    if (g_writing) ::unlink(g_temporary);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Installs the handler for the signals that still have their default action
// (a program that handles them itself keeps its own handler).
void WatchSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : {SIGINT, SIGTERM}) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
            struct sigaction action {};
            action.sa_handler = RemoveTemporaryAndDie;
            sigemptyset(&action.sa_mask);
            ::sigaction(signal, &action, nullptr);
        }
    });
}

// Keeps the handler told of the temporary file while it exists.
class TemporaryWatch {
public:
    explicit TemporaryWatch(const std::string& temp) {
        if (temp.size() >= sizeof g_temporary || g_writing) return;  // one at a time
        std::memcpy(g_temporary, temp.c_str(), temp.size() + 1);
        g_writing = 1;
        owned_ = true;
    }
    ~TemporaryWatch() {
        if (owned_) g_writing = 0;
    }
    TemporaryWatch(const TemporaryWatch&) = delete;
    TemporaryWatch& operator=(const TemporaryWatch&) = delete;

private:
    bool owned_ = false;
};

}  // namespace

void ReplaceFile(const std::string& path, const std::function<void(ByteStream&)>& write) {
    // Only a regular file is replaced: renaming over a device, a FIFO or a
    // socket would put a file where the system expects that node, and a
    // folder cannot be replaced by a file.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        throw StreamError("\"" + path + "\" is " + (S_ISDIR(info.st_mode) ? "a folder" : "not a regular file") +
                          "; give the path of a regular file or of a new one");
    }
    WatchSignals();
    static std::atomic<unsigned> counter{0};
    const std::string folder = FolderOf(path);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + ".marblewick-" + std::to_string(::getpid()) + "-" +
               std::to_string(counter.fetch_add(1)) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) ThrowErrno("cannot create a temporary file for", path, errno);
    }
    if (fd < 0) throw StreamError("cannot create a temporary file for \"" + path + "\"");
    const TemporaryWatch watch(temp);
    try {
        FileStream out(fd, temp, true);
        write(out);
        out.Close();
        if (::rename(temp.c_str(), path.c_str()) != 0) ThrowErrno("cannot replace", path, errno);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace marblewick
