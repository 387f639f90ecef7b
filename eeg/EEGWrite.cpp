/*
 * Gives TEEG its write paths and its raw sample reads, and keeps both in step through the
 * in-memory fHeader. Each offset and count used when reading or writing comes from fHeader. Most
 * changes (trial counts, SampleNmb, the counts reset by AssignEEGHeader) update only fHeader, and
 * SaveEEGHeader writes it to byte 0. The usual order is CreateEEG, then AssignEEGHeader, then
 * CreateTrial or AppendEEGData, then SaveEEGHeader. On the read side, GetOffsetEEGData maps a
 * sample index to a TPosition, and GetDataBlock reads one contiguous run from it and moves it on.
 * GetEEGData and GetEEGArray repeat that until the request is filled.
 */
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "eeg/ByteOrder.h"
#include "eeg/EEG.h"
#include "eeg/EEGContents.h"
#include "numerics/Error.h"

namespace vexa {

namespace {

// Header offsets and counts are stored as 32 bits, so writes that would push them past this are
// refused.
constexpr std::uint64_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();

}  // namespace

// A file opened with eOpenWrite has a read-write stream, yet this still returns false for it.
bool TEEG::CanRead() const {
    return fOpened && fEEGStream.IsOpen() &&
           (fMode == OpenMode::eOpenRead || fMode == OpenMode::eOpenReadWrite);
}

bool TEEG::CanWrite() const {
    return fOpened && fEEGStream.IsOpen() && fEEGStream.Writable() &&
           (fMode == OpenMode::eOpenWrite || fMode == OpenMode::eOpenReadWrite);
}

// In block layout, samples come in blocks of BlockLength rows, and each block is preceded by
// per-channel DC records. Requiring BlockLength > 0 keeps the division and remainder in
// GetOffsetEEGData defined.
bool TEEG::BlockLayout() const {
    return fHeader.IsDCInfo == 1 && fHeader.BlockLength > 0;
}

// For example, 19 channels of 2-byte samples give a 38-byte row.
std::uint64_t TEEG::SampleRowBytes() const {
    return static_cast<std::uint64_t>(fHeader.ChanNmb) * fHeader.SampleBytes;
}

// Leaves fHeader and the loaded arrays as they are; nothing is written until SaveEEGHeader or
// another write call.
void TEEG::CreateEEG(const std::string& fileName) {
    RecordingStream stream(fileName, RecordingStream::Access::Create);
    fEEGStream = std::move(stream);
    fFileName = fileName;
    fOpened = true;
    // The file is created for reading and writing, and the reader allows both.
    fMode = OpenMode::eOpenReadWrite;
}

// Returns false only when writing is not allowed; otherwise the whole in-memory header replaces
// the first 128 bytes.
bool TEEG::SaveEEGHeader() {
    if (!CanWrite()) return false;
    std::uint8_t bytes[TeegHeader::kSize];
    fHeader.Encode(bytes);
    fEEGStream.WriteAt(0, bytes, sizeof bytes);
    return true;
}

// TemplateBytes throws before this file is touched, so a refused template writes nothing here. The
// counts below are cleared only in memory, and the file keeps the source's values until
// SaveEEGHeader runs.
bool TEEG::AssignEEGHeader(const TEEG& source) {
    if (!source.fOpened || !source.fEEGStream.IsOpen() || !CanWrite()) return false;
    const std::vector<std::uint8_t> bytes = source.TemplateBytes(fFileName);
    fEEGStream.WriteWhole(0, bytes.data(), bytes.size());
    fHeader = TeegHeader::Decode(bytes.data());
    fInvInfo = source.fInvInfo;
    fEEGView = source.fEEGView;
    fArrayChannels = source.fArrayChannels;
    // The copy has no data, fragments, marks, stimuli or trials yet.
    fHeader.FragNmb = 0;
    fHeader.FinalRepLen = 0;
    fHeader.MarkNmb = 0;
    fHeader.SampleNmb = 0;
    fHeader.MarkOffset = 0;
    fHeader.FinalRepOffset = 0;
    fHeader.ExtOffset = 0;
    fHeader.StimNmb = 0;
    fHeader.StimOffset = 0;
    fHeader.ResDescrOffset = 0;
    fHeader.FragInfoOffset = 0;
    fHeader.TrialNmb = 0;
    fHeader.TrialTypeNmb = 0;
    fHeader.TrialOffset = 0;
    fHeader.TrialTypeOffset = 0;
    fHeader.ChanTransformOffset = 0;
    // With no samples, the fragment list is placed where the data area begins.
    fHeader.FragOffset = fHeader.DataOffset;
    fArrayFragHeader.clear();
    fArrayFragInfo.clear();
    fArrayStim.clear();
    fArrayTrial.clear();
    return true;
}

std::vector<std::uint8_t> TEEG::TemplateBytes(const std::string& target) const {
    const auto refused = [&](const std::string& why) {
        return Error("EEG file " + fFileName + " gives no template for " + target + ": " + why +
                     "; nothing was written");
    };
    // Everything before the data area: the header and every block the template keeps. All of it
    // is read and checked before the first byte of the target is written.
    const std::uint64_t total = fHeader.DataOffset;
    if (total < TeegHeader::kSize)
        throw refused("its data area at byte " + std::to_string(total) +
                      " leaves no room for the 128-byte header");
    const std::uint64_t size = fEEGStream.Size();
    if (total > size)
        throw refused("its data area starts at byte " + std::to_string(total) +
                      ", past the end of the file at byte " + std::to_string(size));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(total));
    if (fEEGStream.ReadAt(0, bytes.data(), bytes.size()) != bytes.size())
        throw refused("the file became shorter while it was read");

    // The template must open with this file's own blocks, not with what the target holds after
    // the copied bytes.
    const TeegHeader h = TeegHeader::Decode(bytes.data());
    struct Kept {
        const char* what;
        std::uint64_t offset;
        std::uint64_t bytes;
    };
    // Each block must end at or before DataOffset. For example, a channel list at byte 600 with 19
    // records must satisfy 600 + 19 * TeegChannel::kSize <= DataOffset.
    for (const Kept& block : {Kept{"the investigation block", h.InvInfoOffset, TEEG_InvInfo::kSize},
                              Kept{"the view block", h.ViewOffset, TtagEEG_VIEW::kSize},
                              Kept{"the channel list", h.ChanListOffset,
                                   std::uint64_t{TeegChannel::kSize} * h.ChanNmb}}) {
        if (block.offset + block.bytes > total)
            throw refused(std::string(block.what) + " at bytes " + std::to_string(block.offset) +
                          " to " + std::to_string(block.offset + block.bytes - 1) +
                          " does not lie before the data area at byte " + std::to_string(total) +
                          ", so the template would lack it");
    }
    return bytes;
}

// Writes n trial records, then one trial type, then two trial-type stimulus records, all as one
// contiguous table at TrialOffset. It returns false when writing is not allowed, when there are
// more than 65535 trials, or when the table would end past 32 bits. It throws if the table would
// start after the end of the file.
bool TEEG::CreateTrial(std::span<const std::uint8_t> order, std::uint16_t startTime,
                       std::uint16_t lenTime) {
    if (!CanWrite() || order.size() > std::numeric_limits<std::uint16_t>::max()) return false;
    const std::uint64_t trialOffset = fHeader.TrialOffset;
    const std::uint64_t n = order.size();
    // For example, with n = 3, the type record starts 3 * TEegTrial::kSize bytes into the table,
    // and the two stimulus records follow it.
    const std::uint64_t typeOffset = trialOffset + TEegTrial::kSize * n;
    const std::uint64_t stimOffset = typeOffset + TEegTypTrial::kSize;
    const std::uint64_t end = stimOffset + 2 * TEegTypTrialStim::kSize;
    if (end > kMaxU32) return false;
    // The table replaces the trials and trial types there, and nothing else.
    CheckNothingOverwritten(trialOffset, end, "the trial table", false);
    const std::uint64_t fileSize = fEEGStream.Size();
    if (trialOffset > fileSize)
        throw Error("EEG file " + fFileName + ": the trial table at byte " +
                    std::to_string(trialOffset) + " would leave a gap of " +
                    std::to_string(trialOffset - fileSize) +
                    " bytes after the end of the file at byte " + std::to_string(fileSize) +
                    "; nothing was written");

    // The whole table is encoded into one buffer so that it goes to the file in a single
    // WriteWhole.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end - trialOffset));
    TArrayTrial trials(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        // Every trial gets type 0 and the same length; only the label comes from order.
        trials[k].TrialType = 0;
        trials[k].TrialLabel = order[k];
        trials[k].Len = lenTime;
        trials[k].ReacTime = 0;
        trials[k].Encode(bytes.data() + k * TEegTrial::kSize);
    }
    TEegTypTrial type;
    type.StimNmb = 2;
    // This is an absolute file offset, not one relative to the table.
    type.StimOffset = static_cast<std::uint32_t>(stimOffset);
    type.Length = lenTime;
    type.Encode(bytes.data() + (typeOffset - trialOffset));
    TEegTypTrialStim first;
    // The first stimulus is placed at startTime, and the second at the end of the trial.
    first.StartTime = startTime;
    TEegTypTrialStim second;
    second.StartTime = lenTime;
    first.Encode(bytes.data() + (stimOffset - trialOffset));
    second.Encode(bytes.data() + (stimOffset - trialOffset) + TEegTypTrialStim::kSize);

    // TrialOffset itself is unchanged; the counts and the type offset change only in memory until
    // SaveEEGHeader.
    fEEGStream.WriteWhole(trialOffset, bytes.data(), bytes.size());
    fHeader.TrialTypeOffset = static_cast<std::uint32_t>(typeOffset);
    fHeader.TrialNmb = static_cast<std::uint16_t>(n);
    fHeader.TrialTypeNmb = 1;
    // The trials in memory follow the count, so the getters never serve stale records.
    fArrayTrial = std::move(trials);
    return true;
}

// The fragment is only returned; nothing is added to the file or to fArrayFragHeader. NameLen 1
// matches the one-letter name.
TFragHeader TEEG::CreateFragment() {
    TFragHeader fragment;
    fragment.StartTime = 0;
    fragment.NameLen = 1;
    fragment.Name = MakeText<26>("F");
    return fragment;
}

// With 19 channels of 2 bytes, N whole samples give 38 * N bytes.
std::uint64_t TEEG::LenEEGData(std::uint64_t duration) const {
    // Whole samples only: a duration that is not a whole number of sample periods would
    // otherwise ask for part of a sample.
    return MsToSamplesAt(fHeader.SamplingRate, duration) * SampleRowBytes();
}

// Returns nothing only when no file is open. In plain layout, DataOffset 1024, a 38-byte row and s
// = 100 give StreamOffset 1024 + 3800 = 4824.
std::optional<TPosition> TEEG::GetOffsetEEGData(std::uint64_t s) const {
    if (!fOpened) return std::nullopt;
    const std::uint64_t row = SampleRowBytes();
    TPosition p;
    p.CurSample = s;
    if (!BlockLayout()) {
        p.StreamOffset = fHeader.DataOffset + row * s;
        p.SamplesFromBeginBufer = s;
        p.LenFromBeginBufer = row * s;
        // At or past SampleNmb, no samples are left, so GetDataBlock reads nothing there.
        p.SamplesToEndBufer = s < fHeader.SampleNmb ? fHeader.SampleNmb - s : 0;
        p.LenToEndBufer = p.SamplesToEndBufer * row;
        if (fHeader.SamplingRate > 0) {
            const std::uint64_t ms = s * 1000 / fHeader.SamplingRate;
            for (std::size_t i = 0; i < fArrayFragHeader.size(); ++i)
                if (fArrayFragHeader[i].StartTime <= ms) p.NumFragment = i;
        }
        p.NumBlock = 0;
        p.BlockOffset = fHeader.DataOffset;
        return p;
    }

    // Fragment start offsets are used only when there is more than one fragment; otherwise s
    // counts from DataOffset.
    const bool several = fArrayFragInfo.size() > 1;
    bool found = false;
    // Every fragment is checked, so with overlapping fragments the last one that holds s is used.
    for (std::size_t i = 0; i < fArrayFragInfo.size(); ++i) {
        const std::uint64_t start = fArrayFragInfo[i].StartSample;
        if (s >= start && s - start < fArrayFragInfo[i].SampleNmb) {
            p.NumFragment = i;
            found = true;
        }
    }
    std::uint64_t offInFragment = s;
    std::uint64_t toFragmentEnd = s < fHeader.SampleNmb ? fHeader.SampleNmb - s : 0;
    std::uint64_t base = fHeader.DataOffset;
    if (several) {
        const TFragInfo& f = fArrayFragInfo[p.NumFragment];
        offInFragment = s >= f.StartSample ? s - f.StartSample : 0;
        // A sample in no fragment (a gap left by rounding) has no data to read.
        toFragmentEnd = found ? f.StartSample + static_cast<std::uint64_t>(f.SampleNmb) - s : 0;
        base = f.StartOffset;
    }
    const std::uint64_t blockLength = fHeader.BlockLength;
    // For example, with BlockLength 100, a 38-byte row and DC size D, s = 250 gives block 2 and
    // row 50. So BlockOffset is base + 2 * (3800 + D) + D, StreamOffset is BlockOffset + 1900, and
    // at most 50 samples remain in the block.
    const std::uint64_t dcBytes = fHeader.ChanNmb * kDCInfoBytes;
    const std::uint64_t blockBytes = blockLength * row + dcBytes;
    const std::uint64_t inBlock = offInFragment % blockLength;
    p.NumBlock = offInFragment / blockLength;
    p.BlockOffset = base + blockBytes * p.NumBlock + dcBytes;
    p.StreamOffset = p.BlockOffset + row * inBlock;
    p.SamplesFromBeginBufer = inBlock;
    p.LenFromBeginBufer = row * inBlock;
    p.SamplesToEndBufer = std::min(blockLength - inBlock, toFragmentEnd);
    p.LenToEndBufer = p.SamplesToEndBufer * row;
    return p;
}

// Reads at most one run that is contiguous in the file: the smallest of the samples asked for, the
// samples left in the block, and the whole rows that fit in room. CanRead implies a file is open,
// so the position below always exists, and it moves on only by whole rows.
std::uint64_t TEEG::GetDataBlock(std::uint8_t* buffer, std::uint64_t room, TPosition& position,
                                 std::uint64_t samples) {
    if (!CanRead()) return 0;
    const std::uint64_t row = SampleRowBytes();
    if (row == 0) return 0;
    const std::uint64_t n = std::min({samples, position.SamplesToEndBufer, room / row});
    if (n == 0) return 0;
    const std::size_t got =
        fEEGStream.ReadAt(position.StreamOffset, buffer, static_cast<std::size_t>(n * row));
    position = *GetOffsetEEGData(position.CurSample + got / row);
    return got;
}

std::uint64_t TEEG::GetEEGData(std::vector<std::uint8_t>& buffer, std::uint32_t startTime,
                               std::uint32_t duration) {
    const std::uint64_t row = SampleRowBytes();
    // Only 2- and 3-byte samples are read; any other width, a closed file or an empty row gives 0.
    if (!CanRead() || row == 0 || (fHeader.SampleBytes != 2 && fHeader.SampleBytes != 3)) return 0;
    try {
        const std::uint64_t wantedSamples = MsToSamplesAt(fHeader.SamplingRate, duration);
        // No file can deliver more bytes than it holds.
        const std::uint64_t wanted = std::min(wantedSamples * row, fEEGStream.Size());
        // Bytes that are never delivered stay zero, and the buffer keeps the full requested size.
        buffer.assign(static_cast<std::size_t>(wanted), 0);
        TPosition position = *GetOffsetEEGData(MsToSamplesAt(fHeader.SamplingRate, startTime));
        std::uint64_t delivered = 0;
        // Each pass crosses at most one block boundary, because GetDataBlock recomputes the
        // position and so skips the next block's DC records. A zero return, as at a gap or the end
        // of the data, stops the loop and gives a short count.
        while (delivered < wanted) {
            const std::uint64_t got = GetDataBlock(buffer.data() + delivered, wanted - delivered,
                                                   position, wantedSamples - delivered / row);
            if (got == 0) break;
            delivered += got;
        }
        return delivered;
    } catch (const Error&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

std::uint64_t TEEG::GetEEGArray(TEEGArray& buffer, std::uint32_t startTime,
                                std::uint32_t duration) {
    std::vector<std::uint8_t> raw;
    const std::uint64_t got = GetEEGData(raw, startTime, duration);
    // Anything short of the full request returns 0 and leaves buffer unchanged.
    if (got == 0 || got != LenEEGData(duration)) return 0;
    const std::size_t channels = fHeader.ChanNmb;
    const std::size_t width = fHeader.SampleBytes;
    const auto samples = static_cast<std::size_t>(MsToSamplesAt(fHeader.SamplingRate, duration));
    TEEGArray result(channels, std::vector<std::uint32_t>(samples));
    for (std::size_t t = 0; t < samples; ++t) {
        for (std::size_t c = 0; c < channels; ++c) {
            // The raw data is interleaved as sample then channel, and the result is stored as
            // channel then sample. For example, 19 channels of width 2 put t = 10, c = 3 at byte
            // (190 + 3) * 2 = 386.
            const std::uint8_t* p = raw.data() + (t * channels + c) * width;
            // GetEEGData allows only widths 2 and 3, so any width other than 2 here is 3.
            result[c][t] = width == 2 ? le::U16(p) : le::U24(p);
        }
    }
    buffer = std::move(result);
    return samples;
}

std::uint64_t TEEG::AppendEEGData(std::span<const std::uint8_t> buffer, std::uint32_t duration) {
    // The data area is appended as plain interleaved samples; the block layout's DC records
    // cannot be made up here.
    if (!CanWrite() || BlockLayout()) return 0;
    const std::uint64_t bytes = LenEEGData(duration);
    const std::uint64_t samples = MsToSamplesAt(fHeader.SamplingRate, duration);
    // Refused when the duration gives no whole sample, when the buffer is too small (extra bytes
    // are ignored), or when the new sample count would pass 32 bits.
    if (bytes == 0 || buffer.size() < bytes || fHeader.SampleNmb + samples > kMaxU32) return 0;
    // New samples go right after the current SampleNmb rows of the plain data area.
    const std::uint64_t end = EndDataOffset();
    CheckNothingOverwritten(end, end + bytes, std::to_string(samples) + " appended samples", true);
    // Samples after a cut data area would leave the missing rows to read back as zeros.
    const std::uint64_t fileSize = fEEGStream.Size();
    if (fileSize < end)
        throw Error("EEG file " + fFileName + ": its sample data should end at byte " +
                    std::to_string(end) + ", but the file ends at byte " +
                    std::to_string(fileSize) + "; nothing was appended");
    try {
        fEEGStream.WriteWhole(end, buffer.data(), static_cast<std::size_t>(bytes));
    } catch (const FileNotRestored&) {
        // The recording no longer matches its header: not a refusal the caller may pass over.
        throw;
    } catch (const Error&) {
        // Other write errors are reported as 0, and the sample count is left as it was.
        return 0;
    }
    // The next append follows this one; SaveEEGHeader takes the count to the file.
    fHeader.SampleNmb = static_cast<std::uint32_t>(fHeader.SampleNmb + samples);
    return bytes;
}

}  // namespace vexa
