/*
 * Cuts windows of float rows out of a ".exp" export, which stores each sample as one little-endian
 * float per montage channel. GetEEGFragFromExp takes a window relative to a fragment's start and
 * clips it to the fragment's end. GetEEGERPFromExp takes a window relative to a stimulus tag. Both
 * convert milliseconds to samples, read only whole rows at their byte offset and pass the bytes to
 * DecodeRows.
 */
#include <cstdlib>

#include "eeg/ByteOrder.h"
#include "eeg/EEG.h"
#include "numerics/Error.h"

namespace vexa {

namespace {

// rows rows of channels floats from a little-endian run of bytes.
TArray2DSingle DecodeRows(const std::vector<std::uint8_t>& bytes, std::size_t rows,
                          std::size_t channels) {
    // Every value starts at zero, so rows not covered by the bytes read stay zero.
    TArray2DSingle result(rows, TArray1DSingle(channels, 0.0f));
    // Counts whole rows only, so a trailing part-row is ignored.
    const std::size_t whole = bytes.size() / (4 * channels);
    for (std::size_t r = 0; r < rows && r < whole; ++r)
        for (std::size_t c = 0; c < channels; ++c)
            result[r][c] = le::F32(bytes.data() + 4 * (r * channels + c));
    return result;
}

}  // namespace

TArray2DSingle TEEG::GetEEGFragFromExp(const TEEG& eegObj, const std::string& eegFloatFile,
                                       std::uint32_t numFrag, std::uint32_t startMs,
                                       std::uint32_t lenMs) {
    const TFragInfo info = eegObj.FragInfo(numFrag > INT32_MAX ? 0 : static_cast<int>(numFrag));
    const std::uint64_t fs = info.StartSample;
    const std::uint64_t fe = fs + info.SampleNmb;
    const std::uint64_t start = fs + eegObj.MsToSamples(startMs);
    if (fe < start) return {};
    std::uint64_t rows = eegObj.MsToSamples(lenMs);
    // Clipped to the fragment. Take a fragment of 500 samples starting at 1000, so it ends at
    // 1500. A start of 1400 with 200 requested rows gives 100 rows.
    if (start + rows > fe) rows = fe - start;
    const std::uint64_t channels = eegObj.MonChanNmb();
    if (rows == 0 || channels == 0) return {};

    RecordingStream exp(eegFloatFile, RecordingStream::Access::Read);
    const std::uint64_t rowBytes = 4 * channels;
    const std::uint64_t size = exp.Size();
    // The comparison is made in rows, against size / rowBytes, so start * rowBytes is never formed
    // for a start past the file.
    if (start > size / rowBytes) throw Error("Ошибка поиска начала фрагмента");
    // Every row must be there; a file that ends early fails before anything is allocated.
    if (rows > size / rowBytes - start) throw Error("Ошибка чтения фрагмента");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rows * rowBytes));
    if (exp.ReadAt(start * rowBytes, bytes.data(), bytes.size()) != bytes.size())
        throw Error("Ошибка чтения фрагмента");
    return DecodeRows(bytes, static_cast<std::size_t>(rows), static_cast<std::size_t>(channels));
}

TArray2DSingle TEEG::GetEEGERPFromExp(const std::string& eegFloatFile, std::uint32_t numStim,
                                      std::int32_t startMs, std::uint32_t lenMs) const {
    // An unknown stimulus index gives an empty matrix, not an error.
    if (numStim >= fArrayStim.size()) return {};
    const std::int64_t stimMs = fArrayStim[numStim].StartTime;
    const std::int64_t endMs = stimMs + startMs + static_cast<std::int64_t>(lenMs);
    // endMs is signed, so a negative startMs may reach back before the stimulus. An end before
    // time zero, or one past the last sample, gives an empty matrix.
    if (endMs < 0 || MsToSamples(static_cast<std::uint64_t>(endMs)) > fHeader.SampleNmb) return {};
    const std::uint64_t rows = MsToSamples(lenMs);
    const std::uint64_t channels = MonChanNmb();
    // An epoch longer than the recording cannot lie inside it.
    if (rows == 0 || channels == 0 || rows > fHeader.SampleNmb) return {};

    const std::uint64_t stimSample = MsToSamples(static_cast<std::uint64_t>(stimMs));
    const std::uint64_t shift = MsToSamples(static_cast<std::uint64_t>(std::llabs(startMs)));
    RecordingStream exp(eegFloatFile, RecordingStream::Access::Read);
    std::vector<std::uint8_t> bytes;
    // An epoch that would start before the recording reads nothing: its rows stay zero.
    if (startMs >= 0 || shift <= stimSample) {
        // Suppose the stimulus is at sample 500 and startMs gives a shift of 100 samples. A
        // positive startMs reads from row 600; a negative one reads from row 400.
        const std::uint64_t first = startMs >= 0 ? stimSample + shift : stimSample - shift;
        const std::uint64_t rowBytes = 4 * channels;
        const std::uint64_t size = exp.Size();
        // The number of rows the file still holds from first on, or zero when first lies past its
        // end.
        const std::uint64_t available = first < size / rowBytes ? size / rowBytes - first : 0;
        bytes.resize(static_cast<std::size_t>(std::min(rows, available) * rowBytes));
        // Shrinks the buffer to what was actually read. DecodeRows fills the missing rows with
        // zeros, so a short file gives a partly zero epoch rather than an error.
        bytes.resize(exp.ReadAt(first * rowBytes, bytes.data(), bytes.size()));
    }
    return DecodeRows(bytes, static_cast<std::size_t>(rows), static_cast<std::size_t>(channels));
}

}  // namespace vexa
