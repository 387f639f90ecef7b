/*
 * Wraps a POSIX file descriptor and reads and writes at explicit offsets with pread and pwrite, so
 * no shared file position ever needs seeking. Every failure goes through Fail, which throws Error
 * with the file name and the strerror text. Moving a stream hands over the descriptor and leaves
 * the source at -1, so exactly one object closes it. WriteWhole saves the bytes a write will cover
 * before writing, then uses Truncate and WriteAt to put them back if the write fails.
 */
#include "eeg/RecordingStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "numerics/Error.h"

namespace vexa {

namespace {

// Each pread or pwrite asks for at most 1 GiB, and larger requests loop over chunks.
constexpr std::size_t kMaxChunk = 1u << 30;

bool FitsOffset(std::uint64_t offset, std::size_t size) {
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    // Written as size <= kMax - offset so that offset + size is never computed and cannot
    // overflow; for example, offset kMax with size 1 gives false.
    return offset <= kMax && size <= kMax - offset;
}

}  // namespace

RecordingStream::RecordingStream(const std::string& fileName, Access access) : name_(fileName) {
    int flags = O_CLOEXEC;
    switch (access) {
        case Access::Read:
            flags |= O_RDONLY;
            break;
        case Access::ReadWrite:
            flags |= O_RDWR;
            break;
        case Access::Create:
            flags |= O_RDWR | O_CREAT | O_TRUNC;
            break;
    }
    // The mode 0666 matters only when O_CREAT creates the file, and the process umask still
    // applies.
    fd_ = ::open(fileName.c_str(), flags, 0666);
    if (fd_ < 0) {
        const int error = errno;
        if (error == ENOENT) throw Error("File " + fileName + " not found");
        Fail(access == Access::Create ? "cannot be created" : "cannot be opened", error);
    }
    struct stat st {};
    // A folder can be opened read-only, so only fstat reveals it; if fstat itself fails, the check
    // is skipped.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        Close();
        throw Error("Cannot open file " + fileName + ": it is a folder");
    }
    // Set last, so a constructor that throws never leaves a writable stream behind.
    writable_ = access != Access::Read;
}

RecordingStream::RecordingStream(RecordingStream&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      writable_(std::exchange(other.writable_, false)),
      name_(std::move(other.name_)) {}

RecordingStream& RecordingStream::operator=(RecordingStream&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        writable_ = std::exchange(other.writable_, false);
        name_ = std::move(other.name_);
    }
    return *this;
}

RecordingStream::~RecordingStream() {
    Close();
}

void RecordingStream::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Clearing writable_ makes later writes on a closed stream fail with EBADF.
    writable_ = false;
}

void RecordingStream::Fail(const std::string& what, int error) const {
    throw Error("File " + name_ + " " + what + ": " + std::strerror(error));
}

std::uint64_t RecordingStream::Size() const {
    struct stat st {};
    // A closed stream reports EBADF, because errno holds nothing meaningful there.
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) Fail("cannot be read", fd_ < 0 ? EBADF : errno);
    return static_cast<std::uint64_t>(st.st_size);
}

std::size_t RecordingStream::ReadAt(std::uint64_t offset, void* dest, std::size_t size) const {
    // An unrepresentable range reads as zero bytes rather than throwing.
    if (!FitsOffset(offset, size)) return 0;
    auto* out = static_cast<std::uint8_t*>(dest);
    std::size_t done = 0;
    while (done < size) {
        const std::size_t want = std::min(size - done, kMaxChunk);
        const ssize_t n = ::pread(fd_, out + done, want, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("cannot be read", errno);
        }
        // End of file ends the loop, so the returned count can be short.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void RecordingStream::WriteAt(std::uint64_t offset, const void* src, std::size_t size) {
    if (!writable_) Fail("cannot be written", EBADF);
    if (!FitsOffset(offset, size)) Fail("cannot be written", EFBIG);
    const auto* in = static_cast<const std::uint8_t*>(src);
    std::size_t done = 0;
    while (done < size) {
        const std::size_t want = std::min(size - done, kMaxChunk);
        const ssize_t n = ::pwrite(fd_, in + done, want, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("cannot be written", errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

void RecordingStream::WriteWhole(std::uint64_t offset, const void* src, std::size_t size) {
    // For example, with oldSize 100, offset 90 and size 30, the ten bytes 90 to 99 are saved. On
    // failure the file is cut back to 100 and those ten bytes are rewritten. A write wholly past
    // the old end saves nothing, and restoring just truncates.
    const std::uint64_t oldSize = Size();
    std::vector<std::uint8_t> replaced;
    if (offset < oldSize) {
        replaced.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, oldSize - offset)));
        // Shrinks to what was really read, in case the file got shorter since Size.
        replaced.resize(ReadAt(offset, replaced.data(), replaced.size()));
    }
    try {
        WriteAt(offset, src, size);
    } catch (const Error& failed) {
        // Cutting first frees what the write took, so the old bytes fit back in.
        try {
            Truncate(oldSize);
            WriteAt(offset, replaced.data(), replaced.size());
        } catch (const Error& restoring) {
            throw FileNotRestored(
                std::string(failed.what()) +
                "; the file could not be put back as it was: " + restoring.what());
        }
        // Rethrows the original write error once the file is restored.
        throw;
    }
}

void RecordingStream::Truncate(std::uint64_t size) {
    if (!writable_) Fail("cannot be written", EBADF);
    if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        Fail("cannot be cut", EFBIG);
    // EINTR retries the cut; any other error throws.
    while (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
        if (errno != EINTR) Fail("cannot be cut", errno);
}

}  // namespace vexa
