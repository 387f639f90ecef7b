/*
 * A large block of 4-byte-addressed elements, filled from one or more files or a stream, or sized
 * from a count or a list of dimensions. Elements are reached by a linear index or by a coordinate
 * vector over fDim. CalcIndex maps coordinates with the last dimension fastest, and HeldIndex also
 * requires the result to lie among the elements the block holds. Item access, sub-arrays, SwapCur
 * and Seek all go through HeldIndex and leave fCurIndex on the last element touched. fCurDim is a
 * separate coordinate cursor, moved by Shift and Seek. Moves hand over the block and zero the
 * source's counters.
 */
#include "numerics/LinearStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <utility>

#include "numerics/TextFile.h"

namespace vexa {

static_assert(std::endian::native == std::endian::little,
              "raw sample files hold little-endian floats and are read straight into memory");

namespace {

// The largest count one read takes, as the original stream reads were limited to.
constexpr std::uint64_t kMaxChunk = 2147483647;

// Bytes per element when sizing a block from an element count, and when a list of files gives
// the element count from its bytes.
std::uint64_t BytesPerElement(TArrayType type, bool forFileList) {
    // mtChar is 2 bytes when sizing from a count but 1 when counting a file list's bytes.
    switch (type) {
        case TArrayType::mtBoolean:
        case TArrayType::mtByte:
            return 1;
        case TArrayType::mtWord:
            return 2;
        case TArrayType::mtInteger:
        case TArrayType::mtSingle:
            return 4;
        case TArrayType::mtDouble:
            return 8;
        case TArrayType::mtChar:
            return forFileList ? 1 : 2;
    }
    // Reached only for a value outside the listed types.
    return 4;
}

// Closes the descriptor on every way out, including a throw from ReadFully.
struct FileHandle {
    int fd = -1;
    ~FileHandle() {
        if (fd >= 0) ::close(fd);
    }
};

int OpenForReading(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file gets the short "not found" message; any other failure carries the
        // system's reason.
        if (errno == ENOENT) throw Error("File " + name + " not found");
        throw Error("Cannot read file " + name + ": " + std::strerror(errno));
    }
    return fd;
}

std::uint64_t FileSize(int fd, const std::string& name) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw Error("Cannot read file " + name + ": " + std::strerror(errno));
    // A directory can be opened read-only, so it is rejected here before any read.
    if (S_ISDIR(st.st_mode)) throw Error("Cannot read file " + name + ": it is a folder");
    return static_cast<std::uint64_t>(st.st_size);
}

// Reads exactly size bytes, looping over short reads; a file that ends early is an error.
void ReadFully(int fd, std::byte* dest, std::uint64_t size, const std::string& name) {
    while (size > 0) {
        // Each read asks for at most kMaxChunk bytes; a short read simply loops for the rest.
        const auto want = static_cast<std::size_t>(std::min(size, kMaxChunk));
        const ssize_t n = ::read(fd, dest, want);
        if (n < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR) continue;
            throw Error("Cannot read file " + name + ": " + std::strerror(errno));
        }
        if (n == 0)
            throw Error("Cannot read file " + name + ": the file became shorter while it was read");
        dest += n;
        size -= static_cast<std::uint64_t>(n);
    }
}

// Files that hold no bytes at all give no block; the message names them.
[[noreturn]] void NoBytesIn(const std::vector<std::string>& names) {
    // E.g. names a and b give "files a, b are empty". It is called only when the total size is
    // zero, so every listed file is empty.
    std::string list;
    for (const auto& name : names)
        list += (list.empty() ? "" : ", ") + name;
    if (names.size() == 1)
        throw Error("Virtual memory was not allocate: file " + list + " is empty");
    throw Error("Virtual memory was not allocate: files " + list + " are empty");
}

}  // namespace

// Sizes the block from the files' total bytes, then loads them in order, each starting where the
// previous one stopped. fileList records each file's name, its start element and the whole
// elements LoadFile took from it.
TLinearStorage::TLinearStorage(const std::vector<std::string>& fileNames, TArrayType type)
    : fType(type) {
    fileList.resize(fileNames.size());
    std::uint64_t capacity = 0;
    for (const auto& name : fileNames) {
        struct stat st {};
        // Any stat failure, not only a missing file, is reported as "not found".
        if (::stat(name.c_str(), &st) != 0) throw Error("File " + name + " not found");
        capacity += static_cast<std::uint64_t>(st.st_size);
    }
    // An empty list is allowed and gives a zero-sized block.
    if (capacity == 0 && !fileNames.empty()) NoBytesIn(fileNames);
    // The block is a member, so a load that fails below gives it back.
    GetMemory(capacity);
    fCurIndex = 0;
    fLength = Capacity() / BytesPerElement(type, true);
    for (std::size_t i = 0; i < fileNames.size(); ++i) {
        fileList[i].StartIndex = fCurIndex;
        fileList[i].Name = fileNames[i];
        // After the loop, fCurIndex is left just past the last loaded element.
        LoadFile(fileNames[i]);
        fileList[i].Len = fCurIndex - fileList[i].StartIndex;
    }
}

TLinearStorage TLinearStorage::WithSize(std::uint64_t size, TArrayType type) {
    TLinearStorage s(type);
    const std::uint64_t width = BytesPerElement(type, false);
    // Guards size * width against 64-bit overflow, e.g. mtDouble with size above UINT64_MAX / 8
    // throws.
    if (size > UINT64_MAX / width) throw Error("Virtual memory was not allocate");
    s.GetMemory(size * width);
    s.fLength = size;
    return s;
}

TLinearStorage TLinearStorage::WithDims(const TIndexArr& dims, TArrayType type) {
    if (dims.empty()) throw Error("New dimension of Big Array incorrect");
    std::uint64_t count = 1;
    for (const auto d : dims) {
        // A zero dimension skips the division and makes the count 0.
        if (d != 0 && count > UINT64_MAX / d) throw Error("Virtual memory was not allocate");
        count *= d;
    }
    TLinearStorage s = WithSize(count, type);
    // Called after sizing, so fLength already equals the product that SetDim checks.
    s.SetDim(dims);
    return s;
}

TLinearStorage TLinearStorage::FromFile(const std::string& fileName, TArrayType type) {
    TLinearStorage s(type);
    FileHandle file{OpenForReading(fileName)};
    const std::uint64_t size = FileSize(file.fd, fileName);
    s.GetMemory(size);
    ReadFully(file.fd, s.fBlock.Data(), size, fileName);
    // Only whole elements count, e.g. a 10-byte file of mtSingle gives fLength 2; the last 2 bytes
    // stay in the block.
    s.fLength = s.Capacity() / BytesPerElement(type, false);
    return s;
}

// The source keeps its type but reports zero length, cursor and fMnog.
TLinearStorage::TLinearStorage(TLinearStorage&& other) noexcept
    : fBlock(std::move(other.fBlock)),
      fLength(std::exchange(other.fLength, 0)),
      fCurIndex(std::exchange(other.fCurIndex, 0)),
      fType(other.fType),
      fDim(std::move(other.fDim)),
      fCurDim(std::move(other.fCurDim)),
      fMnog(std::exchange(other.fMnog, 0)),
      fileList(std::move(other.fileList)) {}

TLinearStorage& TLinearStorage::operator=(TLinearStorage&& other) noexcept {
    // Self-move would otherwise zero the object's own counters.
    if (this != &other) {
        fBlock = std::move(other.fBlock);
        fLength = std::exchange(other.fLength, 0);
        fCurIndex = std::exchange(other.fCurIndex, 0);
        fType = other.fType;
        fDim = std::move(other.fDim);
        fCurDim = std::move(other.fCurDim);
        fMnog = std::exchange(other.fMnog, 0);
        fileList = std::move(other.fileList);
    }
    return *this;
}

void TLinearStorage::GetMemory(std::uint64_t size) {
    // The new block is built before ReplaceBlock releases the old one, so a failed allocation
    // leaves the old block in place.
    ReplaceBlock(MappedBlock(size));
}

void TLinearStorage::ReplaceBlock(MappedBlock&& block) {
    ReleaseMemory();
    fBlock = std::move(block);
}

void TLinearStorage::ReleaseMemory() {
    fBlock.Release();
}

void TLinearStorage::LoadFile(const std::string& fileName) {
    FileHandle file{OpenForReading(fileName)};
    const std::uint64_t size = FileSize(file.fd, fileName);
    // Whole elements only, as far as there is room: a file's last 1 to 3 bytes belong to no
    // element.
    const std::uint64_t held = HeldElements();
    // Room is counted in bytes over the held elements after the cursor; a cursor at or past the
    // end gives 0. E.g. held 3, cursor 1 and a 10-byte file give room 8 and 2 elements, leaving
    // the cursor at 3.
    const std::uint64_t room = fCurIndex < held ? (held - fCurIndex) * 4 : 0;
    std::uint64_t bytes = std::min(size, room);
    bytes -= bytes % 4;
    // Elements are 4 bytes wide here, whatever fType is.
    std::byte* dest = fBlock.Data() + 4 * fCurIndex;
    ReadFully(file.fd, dest, bytes, fileName);
    fCurIndex += bytes / 4;
}

void TLinearStorage::LoadFromStream(std::istream& stream, const std::string& nameForErrors) {
    // Measures from the current position to the stream's end, then seeks back to read.
    const auto start = stream.tellg();
    stream.seekg(0, std::ios::end);
    const auto end = stream.tellg();
    stream.seekg(start);
    // A failed tellg gives -1 and lands here.
    if (start < 0 || end < start) throw Error("Cannot read " + nameForErrors);
    const auto size = static_cast<std::uint64_t>(end - start);
    // Read into a new block first, so a failed read keeps the old one.
    MappedBlock fresh(size);
    std::uint64_t done = 0;
    while (done < size) {
        const auto want = static_cast<std::streamsize>(std::min(size - done, kMaxChunk));
        stream.read(reinterpret_cast<char*>(fresh.Data() + done), want);
        const auto got = stream.gcount();
        // A stream that gives nothing before size bytes are read is shorter than it reported.
        if (got <= 0) throw Error("Cannot read " + nameForErrors + ": it ended early");
        done += static_cast<std::uint64_t>(got);
    }
    // Only the block changes; fLength, dimensions and cursors stay as they were.
    ReplaceBlock(std::move(fresh));
}

void TLinearStorage::SaveToFile(const std::string& fileName) const {
    AtomicFileWriter writer(fileName);
    std::uint64_t done = 0;
    // Writes the block's whole capacity in chunks of at most kMaxChunk bytes; Commit comes only
    // after the last chunk.
    while (done < Capacity()) {
        const auto chunk = std::min(Capacity() - done, kMaxChunk);
        writer.Write(fBlock.Data() + done, static_cast<std::size_t>(chunk));
        done += chunk;
    }
    writer.Commit();
}

void TLinearStorage::SetDim(const TIndexArr& dims) {
    if (dims.empty()) throw Error("New dimension of Big Array incorrect");
    std::uint64_t product = 1;
    for (const auto d : dims) {
        if (d != 0 && product > UINT64_MAX / d) throw Error("New dimension of Big Array incorrect");
        product *= d;
    }
    // E.g. fLength 12 accepts {3, 4} or {2, 2, 3} but not {5, 2}.
    if (product != fLength) throw Error("New dimension of Big Array incorrect");
    // Coordinates of dimensions kept by the resize stay; new dimensions start at 0.
    fCurDim.resize(dims.size(), 0);
    // Kept coordinates must still lie inside the new lengths.
    for (std::size_t d = 0; d < dims.size(); ++d)
        if (fCurDim[d] >= dims[d]) fCurDim[d] = 0;
    // fMnog equals fLength here and is where CalcIndex starts dividing.
    fMnog = product;
    fDim = dims;
}

std::uint64_t TLinearStorage::Len(std::size_t index) const {
    if (index >= fDim.size()) throw Error("Error, Array dimension out of Bound");
    return fDim[index];
}

const TFilePar& TLinearStorage::FilePar(std::size_t index) const {
    if (index >= fileList.size()) throw Error("File index out of Bound");
    return fileList[index];
}

std::uint64_t TLinearStorage::CalcIndex(const TIndexArr& index) const {
    if (index.size() != fDim.size() || fDim.empty())
        throw Error("Dimension of Big Array incorrect");
    for (std::size_t d = 0; d < fDim.size(); ++d)
        if (index[d] >= fDim[d]) throw Error("Big Array out of Bound");
    // E.g. fDim {3, 4} and index {2, 1}: m becomes 4, so r = 8; then m becomes 1, so r = 9.
    std::uint64_t m = fMnog;
    std::uint64_t r = 0;
    for (std::size_t d = 0; d < fDim.size(); ++d) {
        m /= fDim[d];
        r += index[d] * m;
    }
    return r;
}

// The inverse of CalcIndex: with fDim {3, 4}, index 9 gives m = 4 and coordinate 2 with remainder
// 1, then m = 1 and coordinate 1, so {2, 1}.
TIndexArr TLinearStorage::CalcDIndex(std::uint64_t index) const {
    if (fLength == 0 || index > AHigh() || fDim.empty())
        throw Error("Index of Big Array out of Bound");
    TIndexArr result(fDim.size());
    std::uint64_t r = index;
    std::uint64_t m = fLength;
    for (std::size_t d = 0; d < fDim.size(); ++d) {
        m /= fDim[d];
        result[d] = r / m;
        r %= m;
    }
    return result;
}

std::uint64_t TLinearStorage::HeldIndex(const TIndexArr& index) const {
    const std::uint64_t linear = CalcIndex(index);
    // CalcIndex checks each coordinate against its dimension; this also requires the element to be
    // held by the block.
    if (linear >= HeldElements()) throw Error("Big Array out of Bound");
    return linear;
}

bool TLinearStorage::SubArrayHeld(const TIndexArr& first, std::size_t numDim1, std::int64_t step1,
                                  std::int64_t len1, std::size_t numDim2, std::int64_t step2,
                                  std::int64_t len2) const {
    // An empty range reads nothing, so it counts as held.
    if (len1 <= 0 || len2 <= 0) return true;
    // The linear index moves by a fixed amount per step along either dimension, so the largest
    // one is at a corner.
    for (const std::int64_t i : {std::int64_t{0}, len1 - 1}) {
        for (const std::int64_t j : {std::int64_t{0}, len2 - 1}) {
            TIndexArr at = first;
            at[numDim1] =
                static_cast<std::uint64_t>(static_cast<std::int64_t>(at[numDim1]) + i * step1);
            at[numDim2] =
                static_cast<std::uint64_t>(static_cast<std::int64_t>(at[numDim2]) + j * step2);
            if (CalcIndex(at) >= HeldElements()) return false;
        }
    }
    return true;
}

float TLinearStorage::GetItemD(const TIndexArr& index) {
    // Leaves fCurIndex on the element read, so GetCur and SwapCur continue from it.
    fCurIndex = HeldIndex(index);
    return Load(fCurIndex);
}

void TLinearStorage::SetItemD(const TIndexArr& index, float value) {
    fCurIndex = HeldIndex(index);
    Store(fCurIndex, value);
}

float TLinearStorage::GetCur() {
    CheckLinear(fCurIndex);
    const float value = Load(fCurIndex);
    AdvanceCursor();
    return value;
}

void TLinearStorage::SetCur(float value) {
    CheckLinear(fCurIndex);
    Store(fCurIndex, value);
    AdvanceCursor();
}

std::uint64_t TLinearStorage::Shift(std::size_t numDim, std::int64_t step) {
    if (numDim >= fDim.size()) throw Error("Error, Array dimension out of Bound");
    // A step that would leave the dimension is ignored, e.g. length 3 at coordinate 2 with step +1
    // stays at 2. The cursor's linear index is returned either way.
    const auto moved = static_cast<std::int64_t>(fCurDim[numDim]) + step;
    if (moved >= 0 && static_cast<std::uint64_t>(moved) < fDim[numDim])
        fCurDim[numDim] = static_cast<std::uint64_t>(moved);
    return CalcIndex(fCurDim);
}

std::uint64_t TLinearStorage::Shift(const std::vector<std::int64_t>& shift) {
    if (shift.size() != fDim.size()) throw Error("Error, Shift Array dimension incorrect");
    // Unlike the single-step form, a move outside throws. Dimensions before the failing one have
    // already moved by then.
    for (std::size_t d = 0; d < fDim.size(); ++d) {
        const auto moved = static_cast<std::int64_t>(fCurDim[d]) + shift[d];
        if (moved < 0 || static_cast<std::uint64_t>(moved) >= fDim[d])
            throw Error("Error, Array dimension out of Bound");
        fCurDim[d] = static_cast<std::uint64_t>(moved);
    }
    return CalcIndex(fCurDim);
}

TArray1DSingle TLinearStorage::GetSubArray1D(TIndexArr& firstElem, std::size_t numDim,
                                             std::int64_t step, std::int64_t len) {
    if (numDim >= fDim.size() || firstElem.size() != fDim.size())
        throw Error("Dimension of Big Array incorrect");
    // The end checked is first + len * step, one step beyond the last element read.
    if (len < 0 || static_cast<std::int64_t>(firstElem[numDim]) + len * step < 0 ||
        static_cast<std::uint64_t>(static_cast<std::int64_t>(firstElem[numDim]) + len * step) >=
            fDim[numDim] ||
        !SubArrayHeld(firstElem, numDim, step, len, numDim, 0, 1))
        throw Error("Get sub array out of Bound");
    TArray1DSingle result(static_cast<std::size_t>(len));
    for (std::int64_t i = 0; i < len; ++i) {
        result[static_cast<std::size_t>(i)] = GetItemD(firstElem);
        // firstElem is advanced in place and is left one step past the last element read.
        firstElem[numDim] =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(firstElem[numDim]) + step);
    }
    return result;
}

TArray2DSingle TLinearStorage::GetSubArray2D(const TIndexArr& firstElem, std::size_t numDim1,
                                             std::size_t numDim2, std::int64_t step1,
                                             std::int64_t step2, std::int64_t len1,
                                             std::int64_t len2) {
    if (numDim1 >= fDim.size() || numDim2 >= fDim.size() || firstElem.size() != fDim.size())
        throw Error("Dimension of Big Array incorrect");
    const auto inside = [&](std::size_t dim, std::int64_t step, std::int64_t len) {
        const std::int64_t end = static_cast<std::int64_t>(firstElem[dim]) + len * step;
        return len >= 0 && end >= 0 && static_cast<std::uint64_t>(end) < fDim[dim];
    };
    if (!inside(numDim1, step1, len1) || !inside(numDim2, step2, len2) ||
        !SubArrayHeld(firstElem, numDim1, step1, len1, numDim2, step2, len2))
        throw Error("Get sub array out of Bound");
    // result[i][j] is the element at i * step1 along numDim1 and j * step2 along numDim2. When
    // both are the same dimension, both offsets add to one coordinate.
    TArray2DSingle result(static_cast<std::size_t>(len1),
                          TArray1DSingle(static_cast<std::size_t>(len2)));
    TIndexArr at = firstElem;
    for (std::int64_t i = 0; i < len1; ++i) {
        for (std::int64_t j = 0; j < len2; ++j) {
            at = firstElem;
            at[numDim1] =
                static_cast<std::uint64_t>(static_cast<std::int64_t>(at[numDim1]) + i * step1);
            at[numDim2] =
                static_cast<std::uint64_t>(static_cast<std::int64_t>(at[numDim2]) + j * step2);
            result[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = GetItemD(at);
        }
    }
    return result;
}

// Walks the dimensions from numDim onward. Those with lockIndex true run over every coordinate,
// the others keep indexDim's value, and visit is called once per combination. E.g. fDim {2, 3},
// lockIndex {true, false} and indexDim {0, 1} visit {0, 1} and {1, 1}. A locked dimension of
// length 0 gives no visit.
void TLinearStorage::CicleItems(const TCallItems& visit, const std::vector<bool>& lockIndex,
                                TIndexArr& indexDim, std::size_t numDim) {
    if (indexDim.size() != fDim.size() || lockIndex.size() < fDim.size())
        throw Error("Dimension of Big Array incorrect");
    if (numDim >= fDim.size()) {
        visit(indexDim);
        return;
    }
    if (!lockIndex[numDim]) {
        CicleItems(visit, lockIndex, indexDim, numDim + 1);
        return;
    }
    for (std::uint64_t c = 0; c < fDim[numDim]; ++c) {
        indexDim[numDim] = c;
        CicleItems(visit, lockIndex, indexDim, numDim + 1);
    }
}

void TLinearStorage::Fill(float value) {
    // Only held elements are written; fCurIndex is not moved.
    const std::uint64_t count = HeldElements();
    for (std::uint64_t i = 0; i < count; ++i)
        Store(i, value);
}

void TLinearStorage::SwapCur(const TIndexArr& index) {
    // Other types return without swapping or moving the cursor.
    if (fType != TArrayType::mtSingle && fType != TArrayType::mtDouble) return;
    CheckLinear(fCurIndex);
    const std::uint64_t here = fCurIndex;
    const std::uint64_t there = HeldIndex(index);
    const float a = Load(here);
    Store(here, Load(there));
    Store(there, a);
    // The cursor follows the moved value to its new place.
    fCurIndex = there;
}

TIndexArr TLinearStorage::Seek(float value, const TIndexArr& first, std::size_t dim,
                               std::uint64_t toInd, std::uint64_t countMatch) {
    if (dim >= fDim.size()) throw Error("Dim out of Bound");
    CalcIndex(first);  // checks the start
    const TIndexArr kept = fCurDim;
    TIndexArr at = first;
    const std::uint64_t last = std::min(toInd, fDim[dim] - 1);
    std::uint64_t matches = 0;
    for (std::uint64_t c = first[dim]; c <= last; ++c) {
        at[dim] = c;
        if (GetItemD(at) == value && ++matches == countMatch && countMatch > 0) {
            fCurDim = at;
            return at;
        }
    }
    fCurDim = kept;
    return {};
}

}  // namespace vexa
