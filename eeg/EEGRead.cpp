/*
 * Reads an EEG recording's fixed-layout blocks into a TEEGContents and then gives TEEG
 * bounds-checked access to them. OpenEEG opens the stream and calls ReadContents. ReadContents
 * reads the header at byte 0, checks it, and then reads each block at the offset and count the
 * header names. Every read goes through ContentsReader::Block, which rejects any span that runs
 * past the file. PlaceFragments then works out where each fragment starts in samples. Only after
 * all of this succeeds does OpenEEG store the stream and call Assign, so TEEG's members change
 * only when the whole file has been read.
 */
#include <string>
#include <utility>

#include "eeg/EEG.h"
#include "eeg/EEGContents.h"
#include "numerics/Error.h"

namespace vexa {

namespace {

// Keeps references to the stream and the name, so it must not outlive either of them; ReadContents
// builds it on its own stack, where both outlive it. The file size is read once here, and every
// bounds check uses that value.
class ContentsReader {
  public:
    ContentsReader(const RecordingStream& stream, const std::string& name)
        : stream_(stream), name_(name), size_(stream.Size()) {}

    // Always throws, with the file name in front of the reason, so callers need no code after a
    // failed check.
    [[noreturn]] void Fail(const std::string& what) const {
        throw Error("EEG file " + name_ + ": " + what);
    }

    // count records of recordSize bytes at offset, all inside the file.
    std::vector<std::uint8_t> Block(std::uint64_t offset, std::uint64_t count,
                                    std::uint64_t recordSize, const char* what) const {
        const std::uint64_t bytes = count * recordSize;  // at most 65535 * 512
        // A count of zero returns an empty vector before the offset is checked, so an empty list
        // may give any offset.
        if (bytes == 0) return {};
        // Checking offset first keeps size_ - offset from wrapping, and comparing against that
        // difference avoids computing offset + bytes. For example, size 1000, offset 900 and 200
        // bytes fails because 200 > 100.
        if (offset > size_ || bytes > size_ - offset)
            Fail(std::string(what) + " at offset " + std::to_string(offset) + " needs " +
                 std::to_string(bytes) + " bytes, but the file ends at byte " +
                 std::to_string(size_));
        std::vector<std::uint8_t> data(static_cast<std::size_t>(bytes));
        // A short read here means the file shrank after size_ was read, because the span was
        // already checked against that size.
        if (stream_.ReadAt(offset, data.data(), data.size()) != data.size())
            Fail(std::string(what) + " ends early: the file became shorter while it was read");
        return data;
    }

    // Record must supply kSize and a static Decode that takes a byte pointer; record i is decoded
    // from byte i * kSize of a single block read.
    template <class Record>
    std::vector<Record> Records(std::uint64_t offset, std::uint64_t count, const char* what) const {
        const auto data = Block(offset, count, Record::kSize, what);
        std::vector<Record> records(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < records.size(); ++i)
            records[i] = Record::Decode(data.data() + i * Record::kSize);
        return records;
    }

    std::uint64_t Size() const { return size_; }

  private:
    const RecordingStream& stream_;
    const std::string& name_;
    std::uint64_t size_;
};

// A fragment's first sample and length follow from the start times of the headers: each
// fragment runs to the start of the next, the last one to the end of the recording.
void PlaceFragments(TEEGContents& c, const ContentsReader& reader) {
    const auto& h = c.header;
    const std::size_t n = c.fragHeaders.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t start = c.fragHeaders[i].StartTime;
        // Start times may not go down, but equal starts are allowed and give a fragment of zero
        // samples.
        if (i + 1 < n && c.fragHeaders[i + 1].StartTime < start)
            reader.Fail("fragment " + std::to_string(i + 1) + " starts at " +
                        std::to_string(c.fragHeaders[i + 1].StartTime) + " ms, before fragment " +
                        std::to_string(i) + " at " + std::to_string(start) + " ms");
        const std::uint64_t startSample = MsToSamplesAt(h.SamplingRate, start);
        // A start exactly at SampleNmb passes this check and gives the last fragment a length of
        // 0.
        if (startSample > h.SampleNmb)
            reader.Fail("fragment " + std::to_string(i) + " starts at sample " +
                        std::to_string(startSample) + ", after the end of the recording (" +
                        std::to_string(h.SampleNmb) + " samples)");
        // With the starts in order and none past the end, every value fits 32 bits.
        const std::uint64_t length =
            i + 1 < n ? MsToSamplesAt(h.SamplingRate, c.fragHeaders[i + 1].StartTime - start)
                      : h.SampleNmb - startSample;
        // fragInfos was read with the same FragNmb count as fragHeaders, so index i exists; the
        // StartSample and SampleNmb read from the file are replaced here.
        c.fragInfos[i].StartSample = static_cast<std::uint32_t>(startSample);
        c.fragInfos[i].SampleNmb = static_cast<std::uint32_t>(length);
    }
}

TEEGContents ReadContents(const RecordingStream& stream, const std::string& name) {
    const ContentsReader reader(stream, name);
    // An empty file gets its own message before the short-header check.
    if (reader.Size() == 0) reader.Fail("the file is empty");
    if (reader.Size() < TeegHeader::kSize)
        reader.Fail("the file has " + std::to_string(reader.Size()) +
                    " bytes, fewer than its 128-byte header");
    TEEGContents c;
    c.header = reader.Records<TeegHeader>(0, 1, "the header")[0];
    const auto& h = c.header;
    // Later conversions between milliseconds and samples divide by this rate.
    if (h.SamplingRate == 0) reader.Fail("the sampling rate is 0");
    if (h.ChanNmb == 0) reader.Fail("the file lists no recorded channels");

    c.invInfo = reader.Records<TEEG_InvInfo>(h.InvInfoOffset, 1, "the investigation block")[0];
    c.view = reader.Records<TtagEEG_VIEW>(h.ViewOffset, 1, "the view block")[0];
    const auto montage = static_cast<std::uint16_t>(c.view.MonChanNmb);
    // ActiveChannelNameMontage and RefChannelNameMontage index First and Second with any index
    // below this count.
    if (montage > TtagEEG_VIEW::kMaxMontage)
        reader.Fail("the montage has " + std::to_string(montage) +
                    " channels, the format holds at most 32");
    c.channels = reader.Records<TeegChannel>(h.ChanListOffset, h.ChanNmb, "the channel list");
    c.fragHeaders = reader.Records<TFragHeader>(h.FragOffset, h.FragNmb, "the fragment list");
    // The fragment positions follow straight after the FragNmb fragment headers. The 64-bit cast
    // keeps FragOffset + kSize * FragNmb from wrapping.
    c.fragInfos = reader.Records<TFragInfo>(
        static_cast<std::uint64_t>(h.FragOffset) + TFragHeader::kSize * h.FragNmb, h.FragNmb,
        "the fragment positions");
    c.stims = reader.Records<TStimTag>(h.StimOffset, h.StimNmb, "the stimulus tags");
    c.trials = reader.Records<TEegTrial>(h.TrialOffset, h.TrialNmb, "the trials");
    // Runs after every block is read, because it needs the header, both fragment arrays and the
    // reader to report errors.
    PlaceFragments(c, reader);
    return c;
}

[[noreturn]] void IndexError(const char* what, int index, std::size_t bound) {
    throw Error(std::string(what) + " index " + std::to_string(index) + " out of Bound " +
                std::to_string(bound));
}

// Throws for a negative index or one at or past the size; otherwise it returns a reference into
// the vector.
template <class Record>
const Record& At(const std::vector<Record>& records, int index, const char* what) {
    if (index < 0 || static_cast<std::size_t>(index) >= records.size())
        IndexError(what, index, records.size());
    return records[static_cast<std::size_t>(index)];
}

}  // namespace

void TEEG::OpenEEG(const std::string& fileName, OpenMode mode) {
    if (mode == OpenMode::eNotOpened) throw Error("Error: OpenMode=NotOpened");
    // The header must be read whatever the mode, so a file opened for writing is opened for
    // reading too; Mode still decides which operations the reader allows.
    RecordingStream stream(fileName, mode == OpenMode::eOpenRead
                                         ? RecordingStream::Access::Read
                                         : RecordingStream::Access::ReadWrite);
    // Runs before any member is assigned, so an open that throws leaves this TEEG as it was.
    TEEGContents contents = ReadContents(stream, fileName);
    fEEGStream = std::move(stream);
    fFileName = fileName;
    fOpened = true;
    fMode = mode;
    Assign(std::move(contents));
}

// The header, investigation and view blocks are copied, while the arrays are moved, which leaves
// c's vectors in a moved-from state.
void TEEG::Assign(TEEGContents&& c) {
    fHeader = c.header;
    fInvInfo = c.invInfo;
    fEEGView = c.view;
    fArrayChannels = std::move(c.channels);
    fArrayFragHeader = std::move(c.fragHeaders);
    fArrayFragInfo = std::move(c.fragInfos);
    fArrayStim = std::move(c.stims);
    fArrayTrial = std::move(c.trials);
}

// Only the stream is closed. fOpened and the arrays stay set, and CanRead and CanWrite turn false
// through the stream's IsOpen check.
void TEEG::CloseEEG() {
    fEEGStream.Close();
}

// Returns 0 while nothing is open, so every montage getter then rejects all indices.
std::uint16_t TEEG::MonChanNmb() const {
    return fOpened ? static_cast<std::uint16_t>(fEEGView.MonChanNmb) : 0;
}

// Widening to 64 bits keeps the product from wrapping: DataOffset 1024 with 19 channels, 1000
// samples and 2 bytes per sample gives 1024 + 38000 = 39024.
std::uint64_t TEEG::EndDataOffset() const {
    return static_cast<std::uint64_t>(fHeader.DataOffset) +
           static_cast<std::uint64_t>(fHeader.ChanNmb) * fHeader.SampleNmb * fHeader.SampleBytes;
}

// Never throws: an empty list gives a default record, and an index out of range gives record 0.
TFragHeader TEEG::FragHeader(int index) const {
    if (fArrayFragHeader.empty()) return {};
    const bool inside = index >= 0 && static_cast<std::size_t>(index) < fArrayFragHeader.size();
    return fArrayFragHeader[inside ? static_cast<std::size_t>(index) : 0];
}

TFragInfo TEEG::FragInfo(int index) const {
    if (fArrayFragInfo.empty()) return {};
    const bool inside = index >= 0 && static_cast<std::size_t>(index) < fArrayFragInfo.size();
    return fArrayFragInfo[inside ? static_cast<std::size_t>(index) : 0];
}

TeegChannel TEEG::ChanPar(int index) const {
    return At(fArrayChannels, index, "Channel list");
}

// At is called only for its bounds check, and its result is discarded.
void TEEG::SetChanPar(int index, const TeegChannel& channel) {
    At(fArrayChannels, index, "Channel list");
    fArrayChannels[static_cast<std::size_t>(index)] = channel;
}

TStimTag TEEG::Stimuls(int index) const {
    return At(fArrayStim, index, "Stimulus");
}

void TEEG::SetStimuls(int index, const TStimTag& tag) {
    At(fArrayStim, index, "Stimulus");
    fArrayStim[static_cast<std::size_t>(index)] = tag;
}

TEegTrial TEEG::Trial(int index) const {
    return At(fArrayTrial, index, "Trial");
}

namespace {

// The name of the last recorded channel whose code equals the montage byte; a negative code
// never matches.
std::optional<std::string> ChannelByCode(const std::vector<TeegChannel>& channels,
                                         std::uint8_t code) {
    // The loop keeps going after a match, so the last channel with that code wins.
    std::optional<std::string> name;
    for (const auto& channel : channels)
        if (channel.Code == static_cast<std::int16_t>(code)) name = TextOf(channel.Name);
    return name;
}

}  // namespace

// Gives an empty string both for an index outside the montage and for a code that no channel has.
std::string TEEG::ActiveChannelNameMontage(int index) const {
    if (index < 0 || index >= MonChanNmb()) return {};
    const auto name =
        ChannelByCode(fArrayChannels, fEEGView.First[static_cast<std::size_t>(index)]);
    return name ? DecodeAnsi(*name) : std::string();
}

// Falls back to "URef" when no channel has the reference code, so ChannelNameMontage then gives
// names such as A_URef.
std::string TEEG::RefChannelNameMontage(int index) const {
    if (index < 0 || index >= MonChanNmb()) return {};
    const auto name =
        ChannelByCode(fArrayChannels, fEEGView.Second[static_cast<std::size_t>(index)]);
    return name ? DecodeAnsi(*name) : std::string("URef");
}

std::string TEEG::ChannelNameMontage(int index) const {
    if (index < 0 || index >= MonChanNmb()) return {};
    return ActiveChannelNameMontage(index) + "_" + RefChannelNameMontage(index);
}

// Unlike the name getters, this throws for an index outside the montage.
TLeads TEEG::ActiveLead(int index) const {
    if (index < 0 || index >= MonChanNmb())
        throw Error("Channel index " + std::to_string(index) + " out of Bound " +
                    std::to_string(MonChanNmb()));
    const std::string name = ActiveChannelNameMontage(index);
    // The table's unnamed sites are empty strings; an empty name is no site.
    if (name.empty()) return TLeads::Unq;
    TLeads result = TLeads::Unq;
    // Every entry is compared, so if names repeat, the last matching index in ElectrodeNamesMitsar
    // wins; a name that matches nothing stays Unq.
    for (int i = 0; i < kLeadCount; ++i)
        if (ElectrodeNamesMitsar[static_cast<std::size_t>(i)] == name)
            result = static_cast<TLeads>(i);
    return result;
}

std::uint64_t TEEG::MsToSamples(std::uint64_t msec) const {
    if (!fOpened) throw Error("Не открыт файл");
    return MsToSamplesAt(fHeader.SamplingRate, msec);
}

std::uint64_t TEEG::SamplesToMs(std::uint64_t sample) const {
    if (!fOpened) throw Error("Не открыт файл");
    // Guards the division below. For example, at 500 Hz, sample 1234 gives 1234000 / 500 = 2468
    // ms, with any remainder dropped.
    if (fHeader.SamplingRate == 0)
        throw Error("EEG file " + fFileName + ": the sampling rate is 0");
    return sample * 1000 / fHeader.SamplingRate;
}

}  // namespace vexa
