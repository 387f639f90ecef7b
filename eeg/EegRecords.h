// The records of the ".eeg" recording file as Mitsar EEG systems write them. Records are packed
// little-endian; each one is decoded from and encoded to its exact byte layout (kSize bytes),
// field by field at its offset.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexa {

// A fixed-size text field of single-byte characters; the text runs to the first zero byte.
template <std::size_t N>
using TEegText = std::array<char, N>;

template <std::size_t N>
std::string TextOf(const TEegText<N>& text) {
    std::size_t n = 0;
    while (n < N && text[n] != '\0')
        ++n;
    return std::string(text.data(), n);
}

// 8-bit text from a recording as UTF-8: kept when it is valid UTF-8, else read as Windows-1251.
std::string DecodeAnsi(const std::string& raw);

template <std::size_t N>
std::string AnsiText(const TEegText<N>& text) {
    return DecodeAnsi(TextOf(text));
}

template <std::size_t N>
TEegText<N> MakeText(const std::string& value) {
    TEegText<N> text{};
    for (std::size_t i = 0; i < N && i < value.size(); ++i)
        text[i] = value[i];
    return text;
}

using TEegBytes32 = std::array<std::uint8_t, 32>;

struct TeegHeader {
    static constexpr std::size_t kSize = 128;
    std::uint16_t TypeF = 0;
    std::uint16_t ChanNmb = 0;
    std::uint16_t SamplingRate = 0;
    std::uint16_t FragNmb = 0;
    std::uint16_t FinalRepLen = 0;
    std::uint16_t SampleBytes = 0;
    std::uint16_t SampleBits = 0;
    std::uint16_t MarkNmb = 0;
    std::uint32_t SampleNmb = 0;
    std::uint32_t InvInfoOffset = 0;
    std::uint32_t ChanListOffset = 0;
    std::uint32_t DataOffset = 0;
    std::uint32_t FragOffset = 0;
    std::uint32_t MarkOffset = 0;
    std::uint32_t FinalRepOffset = 0;
    std::uint16_t ExtLen = 0;
    std::uint32_t ExtOffset = 0;
    std::uint16_t StimNmb = 0;
    std::uint32_t StimOffset = 0;
    std::uint16_t FinalRepLinNmb = 0;
    std::uint32_t ViewOffset = 0;
    std::uint16_t Version = 0;
    std::uint32_t ResDescrOffset = 0;
    std::uint16_t IsBipolarRes = 0;
    std::uint16_t ResultFlags = 0;
    std::uint16_t IsDCInfo = 0;
    std::uint32_t FragInfoOffset = 0;
    std::uint16_t BlockLength = 0;
    std::uint16_t TrialNmb = 0;
    std::uint16_t TrialTypeNmb = 0;
    std::uint32_t TrialOffset = 0;
    std::uint32_t TrialTypeOffset = 0;
    std::uint32_t ChanTransformOffset = 0;
    TEegBytes32 Reserved{};

    static TeegHeader Decode(const std::uint8_t* p);
    void Encode(std::uint8_t* p) const;
};

// The investigation and patient block; kept whole, interpreted by nothing.
struct TEEG_InvInfo {
    static constexpr std::size_t kSize = 512;
    std::int32_t ReservedDWord = 0;
    TEegText<12> Shifr{};
    TEegText<52> InvName{};
    TEegText<12> InvDate{};
    TEegText<10> InvTime{};
    TEegText<52> PatName{};
    TEegText<12> PatBorn{};
    TEegText<2> PatGender{};
    TEegText<52> PatAddress{};
    TEegText<32> PatSertif{};
    TEegText<52> PatDisease{};
    TEegText<22> DiseaseDoc{};
    std::array<std::uint8_t, 198> Reserved{};

    static TEEG_InvInfo Decode(const std::uint8_t* p);
    void Encode(std::uint8_t* p) const;
};

// The view block: the montage, at most 32 channels, each an active and a reference channel
// named by their channel codes.
struct TtagEEG_VIEW {
    static constexpr std::size_t kSize = 512;
    static constexpr std::size_t kMaxMontage = 32;
    std::int16_t GridStyle = 0;
    std::int16_t SpeedCode = 0;
    std::int16_t MonChanNmb = 0;
    TEegBytes32 First{};
    TEegBytes32 Second{};
    TEegBytes32 Average{};
    TEegBytes32 LeftAverage{};
    TEegBytes32 RightAverage{};
    TEegBytes32 Gain{};
    TEegBytes32 LowCut{};
    TEegBytes32 HighCut{};
    TEegBytes32 Notch{};
    TEegBytes32 IsDisplaid{};
    TEegBytes32 IsGroup{};
    TEegBytes32 IsProc{};
    std::int16_t IndScale = 0;
    TEegText<32> MontageName{};
    TEegBytes32 Color{};
    TEegBytes32 BaseLine{};
    std::array<std::uint8_t, 24> reserved{};

    static TtagEEG_VIEW Decode(const std::uint8_t* p);
    void Encode(std::uint8_t* p) const;
};

// One recorded channel of the channel list.
struct TeegChannel {
    static constexpr std::size_t kSize = 64;
    TEegText<8> Name{};
    std::int16_t Code = 0;
    std::int16_t Gain = 0;
    std::int16_t LowCut = 0;
    std::int16_t HighCut = 0;
    std::int16_t Notch = 0;
    std::int16_t reserved1 = 0;
    std::int16_t Teta = 0;
    std::int16_t Phi = 0;
    float Calibration = 0;
    std::int16_t Flag = 0;
    float TConstLowCut = 0;
    float TConstHighCut = 0;
    float HighCutIncrease = 0;
    float BaseLine = 0;
    std::array<std::uint8_t, 18> reserved2{};

    static TeegChannel Decode(const std::uint8_t* p);
    void Encode(std::uint8_t* p) const;
};

struct TFragHeader {
    static constexpr std::size_t kSize = 32;
    std::uint32_t StartTime = 0;  // ms from the start of the recording
    std::uint16_t NameLen = 0;
    TEegText<26> Name{};

    static TFragHeader Decode(const std::uint8_t* p);
    void Encode(std::uint8_t* p) const;
};

struct TFragInfo {
    static constexpr std::size_t kSize = 32;
    std::uint32_t StartSample = 0;
    std::uint32_t SampleNmb = 0;
    std::uint32_t StartOffset = 0;
    std::uint32_t BlockNmb = 0;
    std::uint32_t DCCounter = 0;
    std::array<std::uint8_t, 12> reserved{};

    static TFragInfo Decode(const std::uint8_t* p);
    void Encode(std::uint8_t* p) const;
};

struct TStimTag {
    static constexpr std::size_t kSize = 8;
    std::uint32_t StartTime = 0;  // ms from the start of the recording
    std::uint16_t Code = 0;
    std::uint16_t Reserved = 0;

    static TStimTag Decode(const std::uint8_t* p);
    void Encode(std::uint8_t* p) const;
};

struct TEegTrial {
    static constexpr std::size_t kSize = 8;
    std::uint16_t TrialType = 0;
    std::uint16_t TrialLabel = 0;
    std::uint16_t Len = 0;
    std::uint16_t ReacTime = 0;

    static TEegTrial Decode(const std::uint8_t* p);
    void Encode(std::uint8_t* p) const;
};

struct TEegTypTrial {
    static constexpr std::size_t kSize = 8;
    std::uint16_t StimNmb = 0;
    std::uint32_t StimOffset = 0;
    std::uint16_t Length = 0;  // ms

    static TEegTypTrial Decode(const std::uint8_t* p);
    void Encode(std::uint8_t* p) const;
};

struct TEegTypTrialStim {
    static constexpr std::size_t kSize = 12;
    std::uint16_t StartTime = 0;  // ms from the start of the trial
    std::uint16_t Code = 0;
    std::array<std::uint8_t, 8> Reserved{};

    static TEegTypTrialStim Decode(const std::uint8_t* p);
    void Encode(std::uint8_t* p) const;
};

}  // namespace vexa
