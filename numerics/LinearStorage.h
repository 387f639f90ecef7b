// TLinearStorage: one block of memory seen as a flat array of 4-byte floats and, once its
// dimensions are set, as a row-major N-dimensional array; filled from headerless raw sample
// files (little-endian floats) laid end to end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "numerics/Error.h"
#include "numerics/MappedBlock.h"
#include "numerics/Types.h"

namespace vexa {

enum class TArrayType { mtBoolean, mtByte, mtWord, mtInteger, mtSingle, mtDouble, mtChar };

using TIndexArr = std::vector<std::uint64_t>;  // a multi-index, or the lengths of the dimensions

struct TFilePar {
    std::string Name;              // as it was given
    std::uint64_t StartIndex = 0;  // element at which the file begins
    std::uint64_t Len = 0;         // elements taken from the file
};

using TCallItems = std::function<void(const TIndexArr&)>;

class TLinearStorage {
  public:
    // Holds the named files end to end. "File %s not found" before anything is read when a name
    // finds no file; "Virtual memory was not allocate" naming the files when they hold no bytes
    // at all.
    TLinearStorage(const std::vector<std::string>& fileNames, TArrayType type);

    // Size elements (bytes per element by type), zero-filled; no dimensions.
    static TLinearStorage WithSize(std::uint64_t size, TArrayType type);
    // Zero-filled with the given dimensions.
    static TLinearStorage WithDims(const TIndexArr& dims, TArrayType type);
    // One raw file, no file record.
    static TLinearStorage FromFile(const std::string& fileName, TArrayType type);

    TLinearStorage(TLinearStorage&& other) noexcept;
    TLinearStorage& operator=(TLinearStorage&& other) noexcept;
    TLinearStorage(const TLinearStorage&) = delete;
    TLinearStorage& operator=(const TLinearStorage&) = delete;
    ~TLinearStorage() = default;

    const std::byte* Address() const { return fBlock.Data(); }
    std::uint64_t Capacity() const { return fBlock.Size(); }
    std::uint64_t ALength() const { return fLength; }
    std::uint64_t AHigh() const { return fLength - 1; }  // wraps for an empty storage, as unsigned
    std::uint64_t CurIndex() const { return fCurIndex; }
    TArrayType Type() const { return fType; }

    const TIndexArr& Dim() const { return fDim; }
    // "New dimension of Big Array incorrect" when the product of the lengths is not ALength.
    void SetDim(const TIndexArr& dims);
    std::uint64_t Len(std::size_t index) const;
    std::size_t FileCount() const { return fileList.size(); }
    const TFilePar& FilePar(std::size_t index) const;

    // Copies one raw file to the cursor, as much as there is room for, and moves the cursor on.
    void LoadFile(const std::string& fileName);
    // Replaces the block with the rest of the stream; leaves ALength and the cursor alone.
    void LoadFromStream(std::istream& stream, const std::string& nameForErrors = "stream");
    // Writes the whole block as a raw file (atomically).
    void SaveToFile(const std::string& fileName) const;

    // Every element access below stays inside the block: a 1- or 2-byte element type gives a
    // block of fewer 4-byte elements than ALength, and an access past its end raises the
    // accessor's bound message. Element at a linear index; the cursor stays.
    float GetItem(std::uint64_t index) const {
        CheckLinear(index);
        return Load(index);
    }
    void SetItem(std::uint64_t index, float value) {
        CheckLinear(index);
        Store(index, value);
    }

    // Element (index1, index2) of a two-dimensional storage; moves the cursor there.
    float GetItem2D(std::uint64_t index1, std::uint64_t index2) {
        fCurIndex = Check2D(index1, index2);
        return Load(fCurIndex);
    }
    void SetItem2D(std::uint64_t index1, std::uint64_t index2, float value) {
        fCurIndex = Check2D(index1, index2);
        Store(fCurIndex, value);
    }

    float GetItemD(const TIndexArr& index);
    void SetItemD(const TIndexArr& index, float value);

    // The element at the cursor; the cursor then moves on unless it stands at the last element.
    float GetCur();
    void SetCur(float value);

    std::uint64_t CalcIndex(const TIndexArr& index) const;
    TIndexArr CalcDIndex(std::uint64_t index) const;

    // Moves coordinate numDim of the current multi-index by step when the result stays inside
    // its dimension; returns the linear index of the current multi-index.
    std::uint64_t Shift(std::size_t numDim, std::int64_t step);
    // Moves every coordinate; "Error, Array dimension out of Bound" for one that leaves its
    // dimension (those before it have moved).
    std::uint64_t Shift(const std::vector<std::int64_t>& shift);
    const TIndexArr& CurDim() const { return fCurDim; }

    // len elements from firstElem, step apart along numDim; firstElem moves on by len * step.
    TArray1DSingle GetSubArray1D(TIndexArr& firstElem, std::size_t numDim, std::int64_t step,
                                 std::int64_t len);
    TArray2DSingle GetSubArray2D(const TIndexArr& firstElem, std::size_t numDim1,
                                 std::size_t numDim2, std::int64_t step1, std::int64_t step2,
                                 std::int64_t len1, std::int64_t len2);

    // Calls visit once per multi-index from dimension numDim on: locked dimensions run over all
    // their coordinates, the others keep what indexDim holds; the last dimension varies fastest.
    void CicleItems(const TCallItems& visit, const std::vector<bool>& lockIndex,
                    TIndexArr& indexDim, std::size_t numDim);

    void Fill(float value);

    // Exchanges the element at the cursor with the element at index; the cursor ends at index.
    void SwapCur(const TIndexArr& index);

    // Walks from first along dimension dim up to coordinate toInd and returns the multi-index of
    // the countMatch-th element equal to value (made current); an empty index when there is none
    // (the current multi-index is then kept).
    TIndexArr Seek(float value, const TIndexArr& first, std::size_t dim, std::uint64_t toInd,
                   std::uint64_t countMatch);

  private:
    TLinearStorage(TArrayType type) : fType(type) {}
    void GetMemory(std::uint64_t size);
    void ReplaceBlock(MappedBlock&& block);
    void ReleaseMemory();
    // The elements whose 4 bytes lie inside the block.
    std::uint64_t HeldElements() const { return std::min(fLength, Capacity() / 4); }
    void CheckLinear(std::uint64_t index) const {
        if (index >= HeldElements()) throw Error("Error, Array out of Bound");
    }
    std::uint64_t Check2D(std::uint64_t index1, std::uint64_t index2) const {
        if (fDim.size() != 2) throw Error("Error, Array not have 2D Index");
        if (index1 >= fDim[0]) throw Error("Error, Array out of first Bound");
        if (index2 >= fDim[1]) throw Error("Error, Array out of second Bound");
        const std::uint64_t index = fDim[1] * index1 + index2;
        CheckLinear(index);
        return index;
    }
    // CalcIndex of an element that lies inside the block.
    std::uint64_t HeldIndex(const TIndexArr& index) const;
    // Whether every element of a sub-array lies inside the block.
    bool SubArrayHeld(const TIndexArr& first, std::size_t numDim1, std::int64_t step1,
                      std::int64_t len1, std::size_t numDim2, std::int64_t step2,
                      std::int64_t len2) const;
    float Load(std::uint64_t index) const {
        float v;
        std::memcpy(&v, fBlock.Data() + 4 * index, 4);
        return v;
    }
    void Store(std::uint64_t index, float value) {
        std::memcpy(fBlock.Data() + 4 * index, &value, 4);
    }
    void AdvanceCursor() {
        if (fCurIndex < fLength - 1) ++fCurIndex;
    }

    MappedBlock fBlock;  // the block and its size in bytes
    std::uint64_t fLength = 0;
    std::uint64_t fCurIndex = 0;
    TArrayType fType;
    TIndexArr fDim;
    TIndexArr fCurDim;
    std::uint64_t fMnog = 0;
    std::vector<TFilePar> fileList;
};

}  // namespace vexa
