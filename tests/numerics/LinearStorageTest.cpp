/*
 * Exercises TLinearStorage, a flat array of elements loaded from one or more raw files (or sized
 * in memory) and viewed through a shape set by SetDim. The shape is row-major, so in shape (3, 4)
 * element (r, c) is at r * 4 + c. Tests build inputs with Floats, write them into a TempDir, and
 * check lengths, per-file offsets, cursor movement, bound messages and the release of memory after
 * a failed load. ExpectMessage compares the exact text of each thrown Error, so changing a message
 * in the storage means changing it here. Several calls move a shared cursor (CurIndex, GetCur), so
 * the order of statements within a test matters.
 */
#include "numerics/LinearStorage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TempDir.h"

namespace vexa {
namespace {

// Copies the values' bytes as they lie in memory, 4 per float, so Floats({1, 2, 3}) is a 12-byte
// string that reads back as three single elements.
std::string Floats(std::initializer_list<float> values) {
    std::string bytes(values.size() * 4, '\0');
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

// Only Error is caught: an action that returns normally records a failure, and any other exception
// escapes to the test framework.
void ExpectMessage(const std::function<void()>& action, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

// A storage of 12 elements 0..11 with dimensions (3, 4).
TLinearStorage Grid34(const test::TempDir& dir) {
    // 12 floats make a 48-byte file.
    const auto path = dir.Write("grid", Floats({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    TLinearStorage s({path}, TArrayType::mtSingle);
    // Row-major: element (2, 3) sits at 2 * 4 + 3 = 11.
    s.SetDim({3, 4});
    return s;
}

TEST(LinearStorageTest, FilesEndToEnd) {
    test::TempDir dir;
    const auto a = dir.Write("a.exp", Floats({1, 2, 3}));
    const auto empty = dir.Write("empty.exp", "");
    const auto b = dir.Write("b.exp", Floats({4, 5}));
    // The three files hold 12, 0 and 8 bytes. Capacity counts the 20 bytes, ALength counts the 5
    // whole 4-byte elements, and the cursor ends at 5, one past the last.
    TLinearStorage s({a, empty, b}, TArrayType::mtSingle);
    EXPECT_EQ(s.Capacity(), 20u);
    EXPECT_EQ(s.ALength(), 5u);
    EXPECT_EQ(s.CurIndex(), 5u);
    ASSERT_EQ(s.FileCount(), 3u);
    EXPECT_EQ(s.FilePar(0).Name, a);
    EXPECT_EQ(s.FilePar(0).StartIndex, 0u);
    EXPECT_EQ(s.FilePar(0).Len, 3u);
    EXPECT_EQ(s.FilePar(1).StartIndex, 3u);  // an empty file starts where the next one does
    EXPECT_EQ(s.FilePar(1).Len, 0u);
    EXPECT_EQ(s.FilePar(2).Name, b);
    EXPECT_EQ(s.FilePar(2).StartIndex, 3u);
    EXPECT_EQ(s.FilePar(2).Len, 2u);
    // Index i holds i + 1 because a supplies 1..3 and b continues with 4, 5 across the empty file.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.GetItem(static_cast<std::uint64_t>(i)), float(i + 1));
    // Three files give only indexes 0..2.
    EXPECT_THROW(s.FilePar(3), Error);
    // The cursor stands past the data after the load.
    ExpectMessage([&] { s.GetCur(); }, "Error, Array out of Bound");
}

TEST(LinearStorageTest, OddFileSizesGiveWholeElementsOnly) {
    test::TempDir dir;
    const auto four = dir.Write("four", Floats({7}));
    // Five bytes hold one whole element; the stray byte is neither counted nor read.
    const auto five = dir.Write("five", Floats({8}) + "\x01");
    TLinearStorage s({four, five}, TArrayType::mtSingle);
    EXPECT_EQ(s.ALength(), 2u);
    EXPECT_EQ(s.FilePar(1).Len, 1u);
    EXPECT_EQ(s.GetItem(1), 8.0f);

    // A ragged file first: the next file starts right after its whole elements.
    const auto ragged = dir.Write("ragged", Floats({1, 2}) + "\x7F\x7F\x7F");
    TLinearStorage t({ragged, four}, TArrayType::mtSingle);
    EXPECT_EQ(t.ALength(), 3u);  // 15 bytes div 4
    EXPECT_EQ(t.FilePar(0).Len, 2u);
    // The 3 stray bytes shift nothing: the value 7 from four lands at index 2, right after
    // ragged's two elements.
    EXPECT_EQ(t.FilePar(1).StartIndex, 2u);
    EXPECT_EQ(t.GetItem(2), 7.0f);
}

TEST(LinearStorageTest, MissingAndEmptyFiles) {
    test::TempDir dir;
    const auto empty = dir.Write("empty", "");
    const auto missing = dir.File("missing.exp");
    ExpectMessage(
        [&] {
            // The empty file comes first, yet the missing file's message is the one raised.
            TLinearStorage({empty, missing}, TArrayType::mtSingle);
        },
        "File " + missing + " not found");
    ExpectMessage([&] { TLinearStorage({empty}, TArrayType::mtSingle); },
                  "Virtual memory was not allocate: file " + empty + " is empty");
    const auto alsoEmpty = dir.Write("also empty", "");
    ExpectMessage(
        [&] {
            // With two empty files the message lists both, joined by ", ", and says "files ...
            // are" instead of "file ... is".
            TLinearStorage({empty, alsoEmpty}, TArrayType::mtSingle);
        },
        "Virtual memory was not allocate: files " + empty + ", " + alsoEmpty + " are empty");
    // No files at all gives the message with nothing after it.
    ExpectMessage([&] { TLinearStorage(std::vector<std::string>{}, TArrayType::mtSingle); },
                  "Virtual memory was not allocate");
}

// The virtual size of this process in kB.
std::uint64_t VirtualKb() {
    // Linux only: the status file has lines such as "VmSize: <number> kB", read here token by
    // token until the key appears.
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmSize:") {
            std::uint64_t kb = 0;
            status >> kb;
            return kb;
        }
    }
    // A missing key is reported here, since the comparison in the caller would then mean nothing.
    ADD_FAILURE() << "no VmSize in /proc/self/status";
    return 0;
}

TEST(LinearStorageTest, AFailedLoadGivesItsBlockBack) {
    test::TempDir dir;
    // A sparse file: a block of 256 MB to take and nothing to read before the folder fails.
    constexpr std::uint64_t kBlock = 256u << 20;
    // resize_file grows the empty file to kBlock = 268435456 bytes without writing any data.
    const auto big = dir.Write("big.exp", "");
    std::filesystem::resize_file(big, kBlock);
    const auto folder = dir.File("folder.exp");
    std::filesystem::create_directory(folder);
    const std::uint64_t before = VirtualKb();
    // Four failed loads: leaking each block would add 4 * 262144 kB, while the bound below allows
    // only 131072 kB of growth, half of one block.
    for (int i = 0; i < 4; ++i) {
        ExpectMessage(
            [&] {
                TLinearStorage({folder, big}, TArrayType::mtSingle);
            },
            "Cannot read file " + folder + ": it is a folder");
    }
    // One block kept would show as 256 MB more.
    EXPECT_LT(VirtualKb(), before + kBlock / 1024 / 2);
}

TEST(LinearStorageTest, DimensionsAndTwoDimensionalAccess) {
    test::TempDir dir;
    TLinearStorage s = Grid34(dir);
    EXPECT_EQ(s.Dim(), (TIndexArr{3, 4}));
    // Len(1) is the size of the second dimension.
    EXPECT_EQ(s.Len(1), 4u);
    EXPECT_EQ(s.GetItem2D(2, 3), 11.0f);
    // The row index 3 and the column index 4 each equal their dimension's size, and the messages
    // tell which index failed.
    ExpectMessage([&] { s.GetItem2D(3, 0); }, "Error, Array out of first Bound");
    ExpectMessage([&] { s.GetItem2D(0, 4); }, "Error, Array out of second Bound");
    ExpectMessage([&] { s.SetItem2D(3, 0, 1); }, "Error, Array out of first Bound");
    // 13 elements do not match the 12 held, so the shape is refused and the old one stays.
    ExpectMessage([&] { s.SetDim({13}); }, "New dimension of Big Array incorrect");
    EXPECT_EQ(s.Dim(), (TIndexArr{3, 4}));

    EXPECT_EQ(s.GetItem2D(1, 2), 6.0f);
    // GetItem2D leaves the cursor at index 6; GetCur reads it and steps to 7.
    EXPECT_EQ(s.GetCur(), 6.0f);
    EXPECT_EQ(s.CurIndex(), 7u);
    // (0, 1) is linear index 1.
    s.SetItem2D(0, 1, 42.0f);
    EXPECT_EQ(s.GetItem(1), 42.0f);

    s.GetItem2D(2, 3);  // the last element: reading it stays put
    // At index 11, the last, GetCur does not step past. This differs from the cursor after a load,
    // which stands at ALength and throws.
    EXPECT_EQ(s.GetCur(), 11.0f);
    EXPECT_EQ(s.GetCur(), 11.0f);

    // Both shapes hold 12 elements, so SetDim accepts them, but only a two-dimensional shape
    // allows the 2D accessors.
    for (const TIndexArr& dims : {TIndexArr{12}, TIndexArr{2, 3, 2}}) {
        s.SetDim(dims);
        ExpectMessage([&] { s.GetItem2D(0, 0); }, "Error, Array not have 2D Index");
    }
}

TEST(LinearStorageTest, MultiIndexes) {
    test::TempDir dir;
    TLinearStorage s = Grid34(dir);
    // (2, 1) maps to 2 * 4 + 1 = 9.
    EXPECT_EQ(s.GetItemD({2, 1}), 9.0f);
    // Column 4 equals the size of the second dimension.
    ExpectMessage([&] { s.GetItemD({2, 4}); }, "Big Array out of Bound");
    // Three indexes for a two-dimensional shape.
    ExpectMessage([&] { s.GetItemD({0, 0, 0}); }, "Dimension of Big Array incorrect");
    // CalcDIndex inverts the row-major mapping: 11 = 2 * 4 + 3 and 5 = 1 * 4 + 1.
    EXPECT_EQ(s.CalcDIndex(11), (TIndexArr{2, 3}));
    EXPECT_EQ(s.CalcDIndex(5), (TIndexArr{1, 1}));
    // 12 equals ALength.
    ExpectMessage([&] { s.CalcDIndex(12); }, "Index of Big Array out of Bound");
    // (1, 3) is linear 7.
    s.SetItemD({1, 3}, -1.0f);
    EXPECT_EQ(s.GetItem(7), -1.0f);
    ExpectMessage([&] { s.GetItem(12); }, "Error, Array out of Bound");
}

TEST(LinearStorageTest, ShiftsAndSubArrays) {
    test::TempDir dir;
    TLinearStorage s = Grid34(dir);
    // The result is the linear index after the move: 3 is (0, 3).
    EXPECT_EQ(s.Shift(1, 3), 3u);
    EXPECT_EQ(s.Shift(1, 1), 3u);  // would reach the length: stays
    // (0, 3) moved two rows gives (2, 3) = 11.
    EXPECT_EQ(s.Shift(0, 2), 11u);
    EXPECT_EQ(s.Shift(0, -5), 11u);  // would go below 0: stays
    ExpectMessage([&] { s.Shift(2, 1); }, "Error, Array dimension out of Bound");
    // Both indexes move at once: (2, 3) plus (-1, -2) is (1, 1) = 5.
    EXPECT_EQ(s.Shift(std::vector<std::int64_t>{-1, -2}), 5u);
    // The vector needs one entry per dimension.
    ExpectMessage([&] { s.Shift(std::vector<std::int64_t>{1}); },
                  "Error, Shift Array dimension incorrect");
    ExpectMessage(
        [&] {
            // From (1, 1) the second index would reach 6, past 3. Unlike the single-dimension
            // form, this throws instead of staying.
            s.Shift(std::vector<std::int64_t>{0, 5});
        },
        "Error, Array dimension out of Bound");

    TIndexArr first = {0, 1};
    // Walks down dimension 0 from (0, 1), taking (0, 1) = 1 and (1, 1) = 5, then leaves first at
    // (2, 1), the next position on.
    EXPECT_EQ(s.GetSubArray1D(first, 0, 1, 2), (TArray1DSingle{1, 5}));
    EXPECT_EQ(first, (TIndexArr{2, 1}));
    TIndexArr tooFar = {1, 0};
    ExpectMessage([&] { s.GetSubArray1D(tooFar, 0, 1, 2); }, "Get sub array out of Bound");

    const TArray2DSingle block = s.GetSubArray2D({0, 1}, 0, 1, 1, 2, 2, 1);
    EXPECT_EQ(block, (TArray2DSingle{{1}, {5}}));
    EXPECT_EQ(s.GetSubArray2D({0, 0}, 0, 1, 2, 1, 1, 3), (TArray2DSingle{{0, 1, 2}}));
    ExpectMessage([&] { s.GetSubArray2D({0, 0}, 0, 1, 1, 1, 3, 1); }, "Get sub array out of Bound");
}

TEST(LinearStorageTest, VisitFillSwapSeek) {
    test::TempDir dir;
    TLinearStorage s = Grid34(dir);
    std::vector<TIndexArr> visited;
    TIndexArr at = {1, 0};
    // The mask {false, true} varies only the second index, while the first stays at 1, its value
    // in at.
    s.CicleItems([&](const TIndexArr& i) { visited.push_back(i); }, {false, true}, at, 0);
    EXPECT_EQ(visited, (std::vector<TIndexArr>{{1, 0}, {1, 1}, {1, 2}, {1, 3}}));

    s.GetItem2D(0, 0);
    // The cursor stands at index 0 (set by GetItem2D) and swaps with (2, 3): values 0 and 11 trade
    // places and the cursor moves to 11.
    s.SwapCur({2, 3});
    EXPECT_EQ(s.GetItem(0), 11.0f);
    EXPECT_EQ(s.GetItem(11), 0.0f);
    EXPECT_EQ(s.CurIndex(), 11u);

    s.SetItem(6, 5.0f);  // row 1 is now 4, 5, 5, 7
    // Looks along dimension 1 of row 1 for the second match of 5. Columns 1 and 2 both hold 5, so
    // it finds (1, 2) and the cursor moves there.
    EXPECT_EQ(s.Seek(5.0f, {1, 0}, 1, 3, 2), (TIndexArr{1, 2}));
    EXPECT_EQ(s.CurDim(), (TIndexArr{1, 2}));
    // There is no third match, so the result is empty and the cursor is left where it was.
    EXPECT_TRUE(s.Seek(5.0f, {1, 0}, 1, 3, 3).empty());
    EXPECT_EQ(s.CurDim(), (TIndexArr{1, 2}));
    // Dimension 2 does not exist.
    ExpectMessage([&] { s.Seek(5.0f, {1, 0}, 2, 3, 1); }, "Dim out of Bound");

    s.Fill(2.5f);
    for (std::uint64_t i = 0; i < 12; ++i)
        EXPECT_EQ(s.GetItem(i), 2.5f);
}

// A 1- or 2-byte element type sizes the block for fewer 4-byte elements than ALength: every
// accessor stops at the end of the block with its own bound message, moving nothing.
TEST(LinearStorageTest, NarrowTypesStopAtTheEndOfTheBlock) {
    // Capacity depends on the element type's byte width, while GetItem and SetItem still move
    // 4-byte values.
    for (const auto type :
         {TArrayType::mtBoolean, TArrayType::mtByte, TArrayType::mtWord, TArrayType::mtChar}) {
        SCOPED_TRACE(static_cast<int>(type));
        // 64 * 64 = 4096 elements, but the block holds 4096 or 8192 bytes, that is 1024 or 2048
        // four-byte elements.
        TLinearStorage s = TLinearStorage::WithDims({64, 64}, type);
        const std::uint64_t rowsHeld = s.Capacity() / 4 / 64;  // 16 or 32 of the 64
        // last is row 15 or 31.
        const std::uint64_t last = rowsHeld - 1;
        s.SetItem2D(last, 63, 1.5f);
        EXPECT_EQ(s.GetItem2D(last, 63), 1.5f);
        s.SetItemD({last, 62}, 2.5f);
        EXPECT_EQ(s.GetItemD({last, 62}), 2.5f);
        TIndexArr inside = {last, 62};
        EXPECT_EQ(s.GetSubArray1D(inside, 1, 1, 1), (TArray1DSingle{2.5f}));

        // None of the refused calls below may move the cursor.
        const std::uint64_t cursor = s.CurIndex();
        ExpectMessage([&] { s.GetItem2D(rowsHeld, 0); }, "Error, Array out of Bound");
        // (63, 63) lies inside the shape but past the block, so the message is the general bound
        // one, not "out of first Bound".
        ExpectMessage([&] { s.SetItem2D(63, 63, 1); }, "Error, Array out of Bound");
        ExpectMessage([&] { s.GetItemD({rowsHeld, 0}); }, "Big Array out of Bound");
        ExpectMessage([&] { s.SetItemD({63, 63}, 1); }, "Big Array out of Bound");
        TIndexArr first = {0, 5};
        ExpectMessage([&] { s.GetSubArray1D(first, 0, 1, 63); }, "Get sub array out of Bound");
        // A refused sub-array leaves first unchanged.
        EXPECT_EQ(first, (TIndexArr{0, 5}));
        ExpectMessage(
            [&] {
                s.GetSubArray2D({0, 0}, 0, 1, 1, 1, 63, 2);
            },
            "Get sub array out of Bound");
        ExpectMessage([&] { s.GetItem(rowsHeld * 64); }, "Error, Array out of Bound");
        EXPECT_EQ(s.CurIndex(), cursor);
        // The walk reads element by element and stops where the block ends.
        ExpectMessage([&] { s.Seek(7.0f, {0, 0}, 0, 63, 1); }, "Big Array out of Bound");

        // 4096 equals ALength, so this shape is accepted even though the block holds fewer
        // elements.
        s.SetDim({4096});
        // Index 4095 is inside the shape but beyond the block.
        ExpectMessage([&] { s.SetItemD({4095}, 1); }, "Big Array out of Bound");
        s.Fill(3.0f);
        // Fill reaches the last held element, 1023 or 2047.
        EXPECT_EQ(s.GetItemD({rowsHeld * 64 - 1}), 3.0f);
    }
}

TEST(LinearStorageTest, OtherConstructorsAndRawFiles) {
    test::TempDir dir;
    TLinearStorage s = TLinearStorage::WithDims({2, 3}, TArrayType::mtSingle);
    EXPECT_EQ(s.ALength(), 6u);
    // WithDims starts zero-filled.
    EXPECT_EQ(s.GetItem2D(1, 2), 0.0f);
    s.SetItem2D(1, 2, 3.25f);
    s.SaveToFile(dir.File("raw"));
    // SaveToFile writes the raw 4-byte elements, 6 * 4 = 24 bytes.
    EXPECT_EQ(dir.Read("raw"), Floats({0, 0, 0, 0, 0, 3.25f}));

    TLinearStorage r = TLinearStorage::FromFile(dir.File("raw"), TArrayType::mtSingle);
    EXPECT_EQ(r.ALength(), 6u);
    EXPECT_EQ(r.GetItem(5), 3.25f);
    // Only the list constructor records files.
    EXPECT_EQ(r.FileCount(), 0u);

    std::istringstream stream(Floats({9, 8, 7}));
    // Skipping the first 4 bytes leaves 8 for LoadFromStream, which reads from the stream's
    // current position and replaces r's contents: capacity 8, first element 8.
    stream.seekg(4);
    r.LoadFromStream(stream);
    EXPECT_EQ(r.Capacity(), 8u);
    EXPECT_EQ(r.GetItem(0), 8.0f);

    EXPECT_THROW(TLinearStorage::WithSize(0, TArrayType::mtSingle), Error);
    EXPECT_THROW(TLinearStorage::WithDims({}, TArrayType::mtSingle), Error);
    // 3 elements of 8 bytes each.
    EXPECT_EQ(TLinearStorage::WithSize(3, TArrayType::mtDouble).Capacity(), 24u);
}

}  // namespace
}  // namespace vexa
