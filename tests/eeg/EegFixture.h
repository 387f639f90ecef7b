// Builds small ".eeg" recording files and ".exp" exports for tests, straight from the byte
// layout of the format: every field is put at its literal offset here, independently of the
// reader's record code, so the two cannot share one misreading.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vexa::test {

// Per-channel input to BuildEeg: the name is cut to 8 bytes and the code written as 16 bits, both
// inside one 64-byte channel record.
struct ChannelPlan {
    std::string name;
    std::int16_t code;
};

// Per-fragment input: startTime and the name go into a 32-byte header record, and startOffset into
// a separate 32-byte info record at +8.
struct FragPlan {
    std::uint32_t startTime;  // ms
    std::string name;
    std::uint32_t startOffset = 0;
};

// Written as an 8-byte record: the time at +0 and the code at +4, with the remaining bytes left
// zero.
struct StimPlan {
    std::uint32_t startTime;  // ms
    std::uint16_t code;
};

// Written as an 8-byte record of four 16-bit fields, in declaration order.
struct TrialPlan {
    std::uint16_t type;
    std::uint16_t label;
    std::uint16_t len;
    std::uint16_t reacTime;
};

// Describes a whole recording; the sizes of the vectors become the header counts and, through
// LayoutOf, decide where every block after the channel records starts.
struct RecordingPlan {
    std::uint16_t samplingRate = 500;
    std::uint32_t sampleNmb = 0;
    // The header also gets SampleBits as 8 times this, so the default of 2 gives 16.
    std::uint16_t sampleBytes = 2;
    std::uint16_t isDCInfo = 0;
    std::uint16_t blockLength = 0;
    std::vector<ChannelPlan> channels;
    // At most 32 pairs fit in the view block, but BuildEeg writes the full vector size as the
    // count.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> montage;  // active, reference codes
    std::vector<FragPlan> fragments;
    std::vector<StimPlan> stims;
    std::vector<TrialPlan> trials;
    // Appended unchanged after the trial table, so it starts at the offset BuildEeg stores at
    // header byte 28.
    std::string data;  // the data area, as it stands
};

// Where BuildEeg puts the blocks.
struct EegLayout {
    // Fixed block starts: the header takes the bytes before 128, the investigation block 128 to
    // 639, the view block 640 to 1151, and the channel records begin at 1152.
    static constexpr std::uint32_t kInvInfo = 128;
    static constexpr std::uint32_t kView = 640;
    static constexpr std::uint32_t kChannels = 1152;
    // Left 0 until LayoutOf fills them from a plan's counts.
    std::uint32_t fragments = 0;
    std::uint32_t stims = 0;
    std::uint32_t trials = 0;
    std::uint32_t data = 0;
};

// Little-endian: the low byte goes first, so 0x1234 becomes 0x34 then 0x12; bits above 16 are
// dropped, and both bytes must already exist in b.
inline void Put16(std::string& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// Two 16-bit halves, low half first, so 0xDEAD becomes AD DE 00 00.
inline void Put32(std::string& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}
// Copies raw bytes with no terminator; the rest of the field stays zero from the zero-filled
// buffer.
inline void PutText(std::string& b, std::size_t at, const std::string& text) {
    std::memcpy(b.data() + at, text.data(), text.size());
}
// Each char is cast to uint8_t first, so bytes of 0x80 and above are not sign-extended.
inline std::uint32_t Get16(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8);
}
inline std::uint32_t Get32(const std::string& b, std::size_t at) {
    return Get16(b, at) | (Get16(b, at + 2) << 16);
}

// The variable blocks follow one another: 64 bytes per channel, 64 per fragment (a header table
// and then an info table), then 8 per stimulus and 8 per trial. With 3 channels, 1 fragment, 2
// stims and no trials this gives fragments 1344, stims 1408, trials 1424 and data 1424.
inline EegLayout LayoutOf(const RecordingPlan& s) {
    EegLayout l;
    l.fragments = EegLayout::kChannels + 64 * static_cast<std::uint32_t>(s.channels.size());
    l.stims = l.fragments + 64 * static_cast<std::uint32_t>(s.fragments.size());
    l.trials = l.stims + 8 * static_cast<std::uint32_t>(s.stims.size());
    l.data = l.trials + 8 * static_cast<std::uint32_t>(s.trials.size());
    return l;
}

inline std::string BuildEeg(const RecordingPlan& s) {
    const EegLayout l = LayoutOf(s);
    // Zero-filled, so every field not written below reads back as 0.
    std::string b(l.data, '\0');
    // The header.
    Put16(b, 2, static_cast<std::uint32_t>(s.channels.size()));  // ChanNmb
    Put16(b, 4, s.samplingRate);
    Put16(b, 6, static_cast<std::uint32_t>(s.fragments.size()));  // FragNmb
    Put16(b, 10, s.sampleBytes);
    Put16(b, 12, 8 * s.sampleBytes);  // SampleBits
    Put32(b, 16, s.sampleNmb);
    Put32(b, 20, EegLayout::kInvInfo);
    Put32(b, 24, EegLayout::kChannels);
    Put32(b, 28, l.data);
    Put32(b, 32, l.fragments);                                 // FragOffset
    Put16(b, 50, static_cast<std::uint32_t>(s.stims.size()));  // StimNmb
    Put32(b, 52, l.stims);
    Put32(b, 58, EegLayout::kView);
    Put16(b, 62, 1);  // Version
    Put16(b, 72, s.isDCInfo);
    Put16(b, 78, s.blockLength);
    Put16(b, 80, static_cast<std::uint32_t>(s.trials.size()));  // TrialNmb
    Put32(b, 84, l.trials);
    // The investigation block: a patient name, so the block is not all zeros.
    PutText(b, EegLayout::kInvInfo + 90, "Test");
    // The view block.
    Put16(b, EegLayout::kView + 4, static_cast<std::uint32_t>(s.montage.size()));
    // Active codes take bytes 6 to 37 of the view block and reference codes start at 38, so the
    // loop stops at 32 to keep the two arrays apart.
    for (std::size_t i = 0; i < s.montage.size() && i < 32; ++i) {
        b[EegLayout::kView + 6 + i] = static_cast<char>(s.montage[i].first);
        b[EegLayout::kView + 38 + i] = static_cast<char>(s.montage[i].second);
    }
    for (std::size_t i = 0; i < s.channels.size(); ++i) {
        const std::size_t at = EegLayout::kChannels + 64 * i;
        PutText(b, at, s.channels[i].name.substr(0, 8));
        // A negative code is stored as two's complement, so -1 becomes 0xFFFF.
        Put16(b, at + 8, static_cast<std::uint16_t>(s.channels[i].code));
    }
    const std::size_t fragCount = s.fragments.size();
    // All fragment headers form one table of fragCount 32-byte entries, and the info records
    // follow as a second table.
    for (std::size_t i = 0; i < fragCount; ++i) {
        const std::size_t header = l.fragments + 32 * i;
        Put32(b, header, s.fragments[i].startTime);
        // The length field is the full name size, even when the stored text is cut to 26 bytes.
        Put16(b, header + 4, static_cast<std::uint32_t>(s.fragments[i].name.size()));
        PutText(b, header + 6, s.fragments[i].name.substr(0, 26));
        // For 2 fragments starting at 1344, the headers sit at 1344 and 1376 and the info records
        // at 1408 and 1440.
        const std::size_t info = l.fragments + 32 * fragCount + 32 * i;
        Put32(b, info + 0, 0xDEAD);  // StartSample and SampleNmb: recomputed by the reader
        Put32(b, info + 4, 0xBEEF);
        Put32(b, info + 8, s.fragments[i].startOffset);
    }
    for (std::size_t i = 0; i < s.stims.size(); ++i) {
        Put32(b, l.stims + 8 * i, s.stims[i].startTime);
        Put16(b, l.stims + 8 * i + 4, s.stims[i].code);
    }
    for (std::size_t i = 0; i < s.trials.size(); ++i) {
        const std::size_t at = l.trials + 8 * i;
        Put16(b, at, s.trials[i].type);
        Put16(b, at + 2, s.trials[i].label);
        Put16(b, at + 4, s.trials[i].len);
        Put16(b, at + 6, s.trials[i].reacTime);
    }
    // Since the tables end exactly at l.data, the appended data area starts where the header says
    // it does.
    return b + s.data;
}

// Channel i gets code i + 1; the reference channel "A1" comes last with code 100; montage
// channel i is channel i against A1.
inline RecordingPlan MontagePlan(const std::vector<std::string>& names) {
    RecordingPlan s;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Codes run from 1 upward in name order, so the 19 standard names get 1 to 19, clear of
        // A1's 100.
        s.channels.push_back({names[i], static_cast<std::int16_t>(i + 1)});
        s.montage.push_back({static_cast<std::uint8_t>(i + 1), 100});
    }
    s.channels.push_back({"A1", 100});
    return s;
}

// A function-local static built once, so the returned reference stays valid for the whole run.
inline const std::vector<std::string>& Names19() {
    static const std::vector<std::string> names = {"Fp1", "Fp2", "F7", "F3", "Fz", "F4", "F8",
                                                   "T3",  "C3",  "Cz", "C4", "T4", "T5", "P3",
                                                   "Pz",  "P4",  "T6", "O1", "O2"};
    return names;
}

// rows x channels little-endian floats, value(row, channel) each.
inline std::string ExpBytes(std::size_t rows, std::size_t channels,
                            const std::function<float(std::size_t, std::size_t)>& value) {
    // Row-major layout: value(r, c) lands at byte 4 * (r * channels + c), so with 3 channels, (1,
    // 2) sits at byte 20.
    std::string b(rows * channels * 4, '\0');
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < channels; ++c) {
            std::uint32_t bits;
            const float v = value(r, c);
            // memcpy carries the float's bits into an integer without aliasing, and Put32 then
            // writes them little-endian whatever the host byte order.
            std::memcpy(&bits, &v, 4);
            Put32(b, 4 * (r * channels + c), bits);
        }
    }
    return b;
}

}  // namespace vexa::test
