/*
 * Every record type gets its Decode and Encode from one field-list function per record, which
 * walks the record's (offset, field) pairs. That function is run once with Decoder, which reads
 * little-endian values from a byte pointer into the fields, and once with Encoder, which writes
 * the fields back at the same offsets. Because one list serves both directions, decode and encode
 * cannot disagree about where a field sits. Neither direction checks bounds: every caller must
 * pass a buffer of at least the record's kSize bytes.
 */
#include "eeg/EegRecords.h"

#include <cstring>

#include "eeg/ByteOrder.h"
#include "numerics/TextFile.h"

namespace vexa {

namespace {

// Each record's layout is written once, as a list of (offset, field) pairs, and walked by a
// decoder or an encoder.
struct Decoder {
    // Holds no length, so each offset plus field width must stay within the caller's kSize buffer.
    const std::uint8_t* p;
    void U16(std::size_t at, std::uint16_t& f) const { f = le::U16(p + at); }
    void S16(std::size_t at, std::int16_t& f) const { f = le::S16(p + at); }
    void U32(std::size_t at, std::uint32_t& f) const { f = le::U32(p + at); }
    void S32(std::size_t at, std::int32_t& f) const { f = le::S32(p + at); }
    void F32(std::size_t at, float& f) const { f = le::F32(p + at); }
    // Copies a fixed array verbatim; for example, InvName as TEegText<52> at offset 16 takes bytes
    // 16 to 67, and InvDate starts right after at 68.
    template <class T, std::size_t N>
    void Bytes(std::size_t at, std::array<T, N>& f) const {
        // Restricting Bytes to byte-sized elements makes N both the element count and the number
        // of bytes copied.
        static_assert(sizeof(T) == 1);
        std::memcpy(f.data(), p + at, N);
    }
};

// Mirrors Decoder method for method, so the same field-list function compiles against either one.
struct Encoder {
    std::uint8_t* p;
    void U16(std::size_t at, std::uint16_t f) const { le::PutU16(p + at, f); }
    void S16(std::size_t at, std::int16_t f) const { le::PutS16(p + at, f); }
    void U32(std::size_t at, std::uint32_t f) const { le::PutU32(p + at, f); }
    void S32(std::size_t at, std::int32_t f) const { le::PutS32(p + at, f); }
    void F32(std::size_t at, float f) const { le::PutF32(p + at, f); }
    template <class T, std::size_t N>
    void Bytes(std::size_t at, const std::array<T, N>& f) const {
        static_assert(sizeof(T) == 1);
        std::memcpy(p + at, f.data(), N);
    }
};

// R is deduced as a const record when Encode passes *this, so one template reads into a mutable
// record or writes out of a const one.
template <class IO, class R>
void HeaderFields(const IO& io, R& r) {
    io.U16(0, r.TypeF);
    io.U16(2, r.ChanNmb);
    io.U16(4, r.SamplingRate);
    io.U16(6, r.FragNmb);
    io.U16(8, r.FinalRepLen);
    io.U16(10, r.SampleBytes);
    io.U16(12, r.SampleBits);
    io.U16(14, r.MarkNmb);
    // Fields are placed by byte offset and not by struct layout, so a U32 at an offset such as 46
    // needs no alignment or padding to match.
    io.U32(16, r.SampleNmb);
    io.U32(20, r.InvInfoOffset);
    io.U32(24, r.ChanListOffset);
    io.U32(28, r.DataOffset);
    io.U32(32, r.FragOffset);
    io.U32(36, r.MarkOffset);
    io.U32(40, r.FinalRepOffset);
    io.U16(44, r.ExtLen);
    io.U32(46, r.ExtOffset);
    io.U16(50, r.StimNmb);
    io.U32(52, r.StimOffset);
    io.U16(56, r.FinalRepLinNmb);
    io.U32(58, r.ViewOffset);
    io.U16(62, r.Version);
    io.U32(64, r.ResDescrOffset);
    io.U16(68, r.IsBipolarRes);
    io.U16(70, r.ResultFlags);
    io.U16(72, r.IsDCInfo);
    io.U32(74, r.FragInfoOffset);
    io.U16(78, r.BlockLength);
    io.U16(80, r.TrialNmb);
    io.U16(82, r.TrialTypeNmb);
    io.U32(84, r.TrialOffset);
    io.U32(88, r.TrialTypeOffset);
    io.U32(92, r.ChanTransformOffset);
    // The 32 reserved bytes at 96 end the header at exactly 128, which is TeegHeader::kSize.
    io.Bytes(96, r.Reserved);
}

template <class IO, class R>
void InvInfoFields(const IO& io, R& r) {
    io.S32(0, r.ReservedDWord);
    io.Bytes(4, r.Shifr);
    io.Bytes(16, r.InvName);
    io.Bytes(68, r.InvDate);
    io.Bytes(80, r.InvTime);
    io.Bytes(90, r.PatName);
    io.Bytes(142, r.PatBorn);
    io.Bytes(154, r.PatGender);
    io.Bytes(156, r.PatAddress);
    io.Bytes(208, r.PatSertif);
    io.Bytes(240, r.PatDisease);
    io.Bytes(292, r.DiseaseDoc);
    io.Bytes(314, r.Reserved);
}

template <class IO, class R>
void ViewFields(const IO& io, R& r) {
    io.S16(0, r.GridStyle);
    io.S16(2, r.SpeedCode);
    io.S16(4, r.MonChanNmb);
    io.Bytes(6, r.First);
    io.Bytes(38, r.Second);
    io.Bytes(70, r.Average);
    io.Bytes(102, r.LeftAverage);
    io.Bytes(134, r.RightAverage);
    io.Bytes(166, r.Gain);
    io.Bytes(198, r.LowCut);
    io.Bytes(230, r.HighCut);
    io.Bytes(262, r.Notch);
    io.Bytes(294, r.IsDisplaid);
    io.Bytes(326, r.IsGroup);
    io.Bytes(358, r.IsProc);
    io.S16(390, r.IndScale);
    io.Bytes(392, r.MontageName);
    io.Bytes(424, r.Color);
    io.Bytes(456, r.BaseLine);
    io.Bytes(488, r.reserved);
}

template <class IO, class R>
void ChannelFields(const IO& io, R& r) {
    io.Bytes(0, r.Name);
    io.S16(8, r.Code);
    io.S16(10, r.Gain);
    io.S16(12, r.LowCut);
    io.S16(14, r.HighCut);
    io.S16(16, r.Notch);
    io.S16(18, r.reserved1);
    io.S16(20, r.Teta);
    io.S16(22, r.Phi);
    io.F32(24, r.Calibration);
    io.S16(28, r.Flag);
    io.F32(30, r.TConstLowCut);
    io.F32(34, r.TConstHighCut);
    io.F32(38, r.HighCutIncrease);
    io.F32(42, r.BaseLine);
    io.Bytes(46, r.reserved2);
}

template <class IO, class R>
void FragHeaderFields(const IO& io, R& r) {
    io.U32(0, r.StartTime);
    io.U16(4, r.NameLen);
    io.Bytes(6, r.Name);
}

template <class IO, class R>
void FragInfoFields(const IO& io, R& r) {
    io.U32(0, r.StartSample);
    io.U32(4, r.SampleNmb);
    io.U32(8, r.StartOffset);
    io.U32(12, r.BlockNmb);
    io.U32(16, r.DCCounter);
    io.Bytes(20, r.reserved);
}

template <class IO, class R>
void StimTagFields(const IO& io, R& r) {
    io.U32(0, r.StartTime);
    io.U16(4, r.Code);
    io.U16(6, r.Reserved);
}

template <class IO, class R>
void TrialFields(const IO& io, R& r) {
    io.U16(0, r.TrialType);
    io.U16(2, r.TrialLabel);
    io.U16(4, r.Len);
    io.U16(6, r.ReacTime);
}

template <class IO, class R>
void TypTrialFields(const IO& io, R& r) {
    io.U16(0, r.StimNmb);
    io.U32(2, r.StimOffset);
    io.U16(6, r.Length);
}

template <class IO, class R>
void TypTrialStimFields(const IO& io, R& r) {
    io.U16(0, r.StartTime);
    io.U16(2, r.Code);
    io.Bytes(4, r.Reserved);
}

}  // namespace

// Pure ASCII is valid UTF-8 and so comes back unchanged; only text that fails the UTF-8 test goes
// through Cp1251ToUtf8.
std::string DecodeAnsi(const std::string& raw) {
    return IsValidUtf8(raw) ? raw : Cp1251ToUtf8(raw);
}

// Decode starts from a default-constructed record, so any member the field list skips keeps its
// default. Encode zeroes all kSize bytes first, so any byte the list does not cover is written as
// zero and never as leftover buffer contents.
#define VEXA_EEG_RECORD_CODEC(Type, Fields)    \
    Type Type::Decode(const std::uint8_t* p) { \
        Type r;                                \
        Fields(Decoder{p}, r);                 \
        return r;                              \
    }                                          \
    void Type::Encode(std::uint8_t* p) const { \
        std::memset(p, 0, kSize);              \
        Fields(Encoder{p}, *this);             \
    }

VEXA_EEG_RECORD_CODEC(TeegHeader, HeaderFields)
VEXA_EEG_RECORD_CODEC(TEEG_InvInfo, InvInfoFields)
VEXA_EEG_RECORD_CODEC(TtagEEG_VIEW, ViewFields)
VEXA_EEG_RECORD_CODEC(TeegChannel, ChannelFields)
VEXA_EEG_RECORD_CODEC(TFragHeader, FragHeaderFields)
VEXA_EEG_RECORD_CODEC(TFragInfo, FragInfoFields)
VEXA_EEG_RECORD_CODEC(TStimTag, StimTagFields)
VEXA_EEG_RECORD_CODEC(TEegTrial, TrialFields)
VEXA_EEG_RECORD_CODEC(TEegTypTrial, TypTrialFields)
VEXA_EEG_RECORD_CODEC(TEegTypTrialStim, TypTrialStimFields)

#undef VEXA_EEG_RECORD_CODEC

}  // namespace vexa
