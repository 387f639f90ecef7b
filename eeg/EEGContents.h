// The copies in memory of one recording file's header and blocks, and the reading of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eeg/EEG.h"

namespace vexa {

struct TEEGContents {
    TeegHeader header;
    TEEG_InvInfo invInfo;
    TtagEEG_VIEW view;
    std::vector<TeegChannel> channels;
    std::vector<TFragHeader> fragHeaders;
    std::vector<TFragInfo> fragInfos;
    TArrayStim stims;
    TArrayTrial trials;
};

// Bytes of DC information per channel before each block of the block layout.
constexpr std::uint64_t kDCInfoBytes = 16;

// Samples in msec milliseconds at rate samples per second, rounded down, in 64 bits.
inline std::uint64_t MsToSamplesAt(std::uint16_t rate, std::uint64_t msec) {
    return static_cast<std::uint64_t>(rate) * msec / 1000;
}

}  // namespace vexa
