// An open file read and written at explicit offsets. Every failure throws Error naming the
// file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "numerics/Error.h"

namespace vexa {

// A write failed part way, and putting the file back as it was failed too: the file no longer
// holds what it held before the write, nor what the write meant to leave.
class FileNotRestored : public Error {
  public:
    using Error::Error;
};

class RecordingStream {
  public:
    enum class Access { Read, ReadWrite, Create };

    RecordingStream() = default;
    RecordingStream(const std::string& fileName, Access access);
    RecordingStream(RecordingStream&& other) noexcept;
    RecordingStream& operator=(RecordingStream&& other) noexcept;
    RecordingStream(const RecordingStream&) = delete;
    RecordingStream& operator=(const RecordingStream&) = delete;
    ~RecordingStream();

    bool IsOpen() const { return fd_ >= 0; }
    bool Writable() const { return writable_; }
    const std::string& Name() const { return name_; }
    void Close();

    std::uint64_t Size() const;
    // Reads up to size bytes at offset; fewer only where the file ends.
    std::size_t ReadAt(std::uint64_t offset, void* dest, std::size_t size) const;
    void WriteAt(std::uint64_t offset, const void* src, std::size_t size);
    // WriteAt, all or nothing: should the write fail part way (a full disk), the file gets back
    // its size and the bytes the write replaced before the error passes on; should that fail as
    // well, FileNotRestored names both failures.
    void WriteWhole(std::uint64_t offset, const void* src, std::size_t size);
    void Truncate(std::uint64_t size);

  private:
    [[noreturn]] void Fail(const std::string& what, int error) const;

    int fd_ = -1;
    bool writable_ = false;
    std::string name_;
};

}  // namespace vexa
