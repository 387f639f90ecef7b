// Where the header's blocks lie in the file, so that writing never overwrites one of them.
#include <algorithm>
#include <string>

#include "eeg/EEG.h"
#include "eeg/EEGContents.h"
#include "numerics/Error.h"

namespace vexa {

std::vector<TEEG::FileBlock> TEEG::Blocks(bool withTrialTable) const {
    const TeegHeader& h = fHeader;
    std::vector<FileBlock> blocks = {{"the header", 0, TeegHeader::kSize}};
    // Offset 0 is the header's own: a block there is absent.
    const auto add = [&](const char* what, std::uint64_t offset, std::uint64_t bytes,
                         bool trialTable = false) {
        if (offset != 0 && bytes != 0)
            blocks.push_back({what, offset, offset + bytes, true, trialTable});
    };
    add("the investigation block", h.InvInfoOffset, TEEG_InvInfo::kSize);
    add("the view block", h.ViewOffset, TtagEEG_VIEW::kSize);
    add("the channel list", h.ChanListOffset, std::uint64_t{TeegChannel::kSize} * h.ChanNmb);
    add("the fragment list", h.FragOffset,
        std::uint64_t{TFragHeader::kSize + TFragInfo::kSize} * h.FragNmb);
    add("the fragment positions", h.FragInfoOffset, std::uint64_t{TFragInfo::kSize} * h.FragNmb);
    add("the stimulus tags", h.StimOffset, std::uint64_t{TStimTag::kSize} * h.StimNmb);
    add("the final report", h.FinalRepOffset, h.FinalRepLen);
    add("the extension", h.ExtOffset, h.ExtLen);

    add("the trials", h.TrialOffset, std::uint64_t{TEegTrial::kSize} * h.TrialNmb, true);
    const std::uint64_t typeBytes = std::uint64_t{TEegTypTrial::kSize} * h.TrialTypeNmb;
    add("the trial types", h.TrialTypeOffset, typeBytes, true);
    // Each trial type locates its stimuli; only the file knows where.
    std::vector<std::uint8_t> types(static_cast<std::size_t>(typeBytes));
    const std::size_t got = h.TrialTypeOffset == 0
                                ? 0
                                : fEEGStream.ReadAt(h.TrialTypeOffset, types.data(), types.size());
    for (std::size_t at = 0; at + TEegTypTrial::kSize <= got; at += TEegTypTrial::kSize) {
        const TEegTypTrial type = TEegTypTrial::Decode(types.data() + at);
        add("the trial types", type.StimOffset,
            std::uint64_t{TEegTypTrialStim::kSize} * type.StimNmb, true);
    }

    const std::uint64_t row = SampleRowBytes();
    if (!BlockLayout()) {
        add("the sample data", h.DataOffset, row * h.SampleNmb);
    } else {
        // Blocks of BlockLength samples, each after its DC information; with several fragments
        // each fragment's blocks begin at its own offset.
        const auto blockedBytes = [&](std::uint64_t samples) {
            const std::uint64_t count = (samples + h.BlockLength - 1) / h.BlockLength;
            return samples * row + count * kDCInfoBytes * h.ChanNmb;
        };
        if (fArrayFragInfo.size() > 1) {
            for (const TFragInfo& f : fArrayFragInfo)
                add("the sample data", f.StartOffset, blockedBytes(f.SampleNmb));
        } else {
            add("the sample data", h.DataOffset, blockedBytes(h.SampleNmb));
        }
    }

    AddUnsizedBlocks(blocks);
    if (!withTrialTable) std::erase_if(blocks, [](const FileBlock& b) { return b.trialTable; });
    return blocks;
}

void TEEG::AddUnsizedBlocks(std::vector<FileBlock>& blocks) const {
    const TeegHeader& h = fHeader;
    // The marks have a count but no record size; the other two not even a count.
    struct Unsized {
        const char* what;
        std::uint64_t offset;
    };
    std::vector<Unsized> unsized;
    if (h.MarkNmb != 0) unsized.push_back({"the marks", h.MarkOffset});
    unsized.push_back({"the result description", h.ResDescrOffset});
    unsized.push_back({"the channel transforms", h.ChanTransformOffset});
    std::erase_if(unsized, [](const Unsized& u) { return u.offset == 0; });
    if (unsized.empty()) return;

    // Blocks do not overlap, so one ends at the latest where the next located block (or the data
    // area, even an empty one) begins; with none after it, at the end of the file. One that
    // starts at or past the end still takes the byte it starts at.
    std::vector<std::uint64_t> starts{h.DataOffset};
    for (const FileBlock& b : blocks)
        starts.push_back(b.begin);
    for (const Unsized& u : unsized)
        starts.push_back(u.offset);
    const std::uint64_t fileSize = fEEGStream.Size();
    for (const Unsized& u : unsized) {
        std::uint64_t end = std::max(fileSize, u.offset + 1);
        for (const std::uint64_t start : starts)
            if (start > u.offset) end = std::min(end, start);
        blocks.push_back({u.what, u.offset, end, false, false});
    }
}

void TEEG::CheckNothingOverwritten(std::uint64_t begin, std::uint64_t end, const std::string& what,
                                   bool withTrialTable) const {
    for (const FileBlock& b : Blocks(withTrialTable)) {
        if (begin < b.end && b.begin < end) {
            const std::string where =
                b.sized
                    ? " at bytes " + std::to_string(b.begin) + " to " + std::to_string(b.end - 1)
                    : " from byte " + std::to_string(b.begin) + " on (the header gives no length)";
            throw Error("EEG file " + fFileName + ": " + what + " at bytes " +
                        std::to_string(begin) + " to " + std::to_string(end - 1) +
                        " would overwrite " + b.what + where + "; nothing was written");
        }
    }
}

}  // namespace vexa
