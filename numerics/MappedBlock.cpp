#include "numerics/MappedBlock.h"

#include <sys/mman.h>

#include <cstddef>
#include <utility>

#include "numerics/Error.h"

namespace vexa {

namespace {

// Our own mapping is always taken back; where a refusal cannot be reported it is ignored.
void Unmap(std::byte* data, std::uint64_t size) noexcept {
    if (data != nullptr) ::munmap(data, static_cast<std::size_t>(size));
}

}  // namespace

MappedBlock::MappedBlock(std::uint64_t size) {
    if (size == 0 || size > static_cast<std::uint64_t>(PTRDIFF_MAX))
        throw Error("Virtual memory was not allocate");
    // Anonymous pages come zero-filled and are committed as they are touched.
    void* block = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) throw Error("Virtual memory was not allocate");
    data_ = static_cast<std::byte*>(block);
    size_ = size;
}

MappedBlock::MappedBlock(MappedBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedBlock& MappedBlock::operator=(MappedBlock&& other) noexcept {
    if (this != &other) {
        Unmap(data_, size_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedBlock::~MappedBlock() {
    Unmap(data_, size_);
}

void MappedBlock::Release() {
    if (data_ != nullptr && ::munmap(data_, static_cast<std::size_t>(size_)) != 0)
        throw Error("Memory was not release");
    data_ = nullptr;
    size_ = 0;
}

}  // namespace vexa
