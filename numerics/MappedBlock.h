// One zero-filled block of memory taken from the system and given back when its owner goes, so
// that a constructor that throws after taking it leaves nothing behind.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexa {

class MappedBlock {
  public:
    MappedBlock() = default;
    // "Virtual memory was not allocate" when the system gives no block (for 0 bytes too).
    explicit MappedBlock(std::uint64_t size);
    MappedBlock(MappedBlock&& other) noexcept;
    MappedBlock& operator=(MappedBlock&& other) noexcept;
    MappedBlock(const MappedBlock&) = delete;
    MappedBlock& operator=(const MappedBlock&) = delete;
    ~MappedBlock();

    std::byte* Data() const { return data_; }
    std::uint64_t Size() const { return size_; }

    // Gives the block back now; "Memory was not release" when the system refuses, and the block
    // is then still held.
    void Release();

  private:
    std::byte* data_ = nullptr;
    std::uint64_t size_ = 0;
};

}  // namespace vexa
