// TEEG: one ".eeg" recording file. Opening reads the header and every block it locates into
// memory (the getters serve those copies); the writing operations create and amend such files;
// the sample operations read the data area and epochs of the ".exp" export.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "brain/Electrodes.h"
#include "eeg/EegRecords.h"
#include "eeg/RecordingStream.h"
#include "numerics/Types.h"

namespace vexa {

enum class OpenMode { eOpenRead, eOpenWrite, eOpenReadWrite, eNotOpened };

using TArrayStim = std::vector<TStimTag>;
using TArrayTrial = std::vector<TEegTrial>;
// Raw samples as [channel][sample]. 24-bit samples do not fit 16 bits, so values are 32-bit.
using TEEGArray = std::vector<std::vector<std::uint32_t>>;

// Where a sample lies in the data area: the run of contiguous samples that holds it.
struct TPosition {
    std::uint64_t StreamOffset = 0;           // file offset of the sample
    std::uint64_t CurSample = 0;              // the sample's number
    std::uint64_t LenToEndBufer = 0;          // bytes from the sample to the end of its run
    std::uint64_t LenFromBeginBufer = 0;      // bytes from the start of the run to the sample
    std::uint64_t SamplesToEndBufer = 0;      // the same two in samples
    std::uint64_t SamplesFromBeginBufer = 0;  //
    std::uint64_t NumFragment = 0;            // the fragment that holds the sample
    std::uint64_t NumBlock = 0;               // the block within the fragment
    std::uint64_t BlockOffset = 0;            // file offset of the block's first sample
};

struct TEEGContents;

class TEEG {
  public:
    TEEG() = default;
    TEEG(const TEEG&) = delete;
    TEEG& operator=(const TEEG&) = delete;

    // Reads the file's header and blocks. Any fault (missing, unreadable or short file, a block
    // past the end of the file, counts outside the format, a sampling rate of 0, fragments out of
    // time order) throws Error naming the file and leaves the reader exactly as it was.
    void OpenEEG(const std::string& fileName, OpenMode mode);
    // Releases the file; the copies in memory stay and the reader still counts as opened.
    void CloseEEG();

    const TeegHeader& Header() const { return fHeader; }
    void SetHeader(const TeegHeader& header) { fHeader = header; }
    const std::string& FileName() const { return fFileName; }
    bool Opened() const { return fOpened; }
    OpenMode Mode() const { return fMode; }
    bool HoldsStream() const { return fEEGStream.IsOpen(); }
    const TEEG_InvInfo& InvInfo() const { return fInvInfo; }
    const TtagEEG_VIEW& ViewInfo() const { return fEEGView; }

    std::uint16_t FragNmb() const { return fHeader.FragNmb; }
    std::uint16_t ChannelNmb() const { return fHeader.ChanNmb; }
    std::uint16_t Frec() const { return fHeader.SamplingRate; }
    std::uint16_t SampleBytes() const { return fHeader.SampleBytes; }
    std::uint16_t StimNmb() const { return fHeader.StimNmb; }
    std::uint16_t Version() const { return fHeader.Version; }
    std::uint16_t TrialNmb() const { return fHeader.TrialNmb; }
    std::uint16_t TrialTypeNmb() const { return fHeader.TrialTypeNmb; }
    std::uint32_t SampleNmb() const { return fHeader.SampleNmb; }
    std::uint32_t DataOffset() const { return fHeader.DataOffset; }
    std::uint32_t StimOffset() const { return fHeader.StimOffset; }
    std::uint32_t FragInfoOffset() const { return fHeader.FragInfoOffset; }
    std::uint32_t TrialOffset() const { return fHeader.TrialOffset; }
    std::uint32_t TrialTypeOffset() const { return fHeader.TrialTypeOffset; }
    void SetTrialTypeOffset(std::uint32_t offset) { fHeader.TrialTypeOffset = offset; }

    // The montage's channel count while opened; 0 otherwise.
    std::uint16_t MonChanNmb() const;
    // DataOffset + ChanNmb * SampleNmb * SampleBytes.
    std::uint64_t EndDataOffset() const;

    // Fragment records; an index outside the fragments gives fragment 0, a reader without
    // fragments a zero record.
    TFragHeader FragHeader(int index) const;
    TFragInfo FragInfo(int index) const;
    // The other record getters throw Error for an index outside their records.
    TeegChannel ChanPar(int index) const;
    void SetChanPar(int index, const TeegChannel& channel);
    TStimTag Stimuls(int index) const;
    void SetStimuls(int index, const TStimTag& tag);
    TEegTrial Trial(int index) const;

    // Montage channel names: "<active>_<reference>", the reference "URef" when no channel
    // carries its code. An index outside the montage gives the empty name.
    std::string ChannelNameMontage(int index) const;
    std::string ActiveChannelNameMontage(int index) const;
    std::string RefChannelNameMontage(int index) const;
    // The electrode of the active channel; Unq for a name no site carries (the empty name too).
    TLeads ActiveLead(int index) const;

    // Whole samples in msec milliseconds, and milliseconds of sample samples, both rounded down
    // and worked in 64 bits. "Не открыт файл" on a reader that is not opened.
    std::uint64_t MsToSamples(std::uint64_t msec) const;
    std::uint64_t SamplesToMs(std::uint64_t sample) const;

    // --- Writing and sample access ---

    // Creates (or empties) the file for reading and writing; reads nothing. Throws Error when the
    // file cannot be created, leaving the reader as it was.
    void CreateEEG(const std::string& fileName);
    // Writes the header from memory at offset 0; false when the reader holds no writable file.
    bool SaveEEGHeader();
    // Makes this file a template of source's: copies source's bytes up to its data area and its
    // header, then clears the counts and offsets of everything after the header in memory.
    bool AssignEEGHeader(const TEEG& source);
    // Writes a trial table of one trial type at TrialOffset, in place of the trials and trial
    // types there. Throws Error, writing nothing, when it would overwrite another block.
    bool CreateTrial(std::span<const std::uint8_t> order, std::uint16_t startTime,
                     std::uint16_t lenTime);
    // A new fragment header: start 0, name "F".
    static TFragHeader CreateFragment();
    // Bytes of the whole samples in duration milliseconds.
    std::uint64_t LenEEGData(std::uint64_t duration) const;
    // Where sample startSample lies; nothing for a reader that is not opened.
    std::optional<TPosition> GetOffsetEEGData(std::uint64_t startSample) const;
    // Reads duration ms of samples from startTime into buffer (resized to what the samples
    // need); returns the bytes delivered, 0 on a failure.
    std::uint64_t GetEEGData(std::vector<std::uint8_t>& buffer, std::uint32_t startTime,
                             std::uint32_t duration);
    // Raw samples as [channel][sample]; returns the sample count, 0 (buffer untouched) when not
    // every sample could be read.
    std::uint64_t GetEEGArray(TEEGArray& buffer, std::uint32_t startTime, std::uint32_t duration);
    // Appends duration ms of samples at the end of the data area and counts them into
    // SampleNmb in memory; returns the bytes written, 0 on a failure that left the file as it
    // was. Throws Error, writing nothing, when the samples would overwrite a block that follows
    // the data, and FileNotRestored, naming the file, when a write failed part way and the file
    // could not be put back.
    std::uint64_t AppendEEGData(std::span<const std::uint8_t> buffer, std::uint32_t duration);

    // Epochs read from the ".exp" export: one row of MonChanNmb floats per sample.
    static TArray2DSingle GetEEGFragFromExp(const TEEG& eegObj, const std::string& eegFloatFile,
                                            std::uint32_t numFrag, std::uint32_t startMs,
                                            std::uint32_t lenMs);
    TArray2DSingle GetEEGERPFromExp(const std::string& eegFloatFile, std::uint32_t numStim,
                                    std::int32_t startMs, std::uint32_t lenMs) const;

  private:
    // Bytes [begin, end) of the file that one of the header's blocks takes; for a block whose
    // length the header does not give, end is as far as it can reach.
    struct FileBlock {
        const char* what;
        std::uint64_t begin;
        std::uint64_t end;
        bool sized = true;
        bool trialTable = false;  // the trials, the trial types or their stimuli
    };
    // The blocks the header locates that hold anything; the trials and trial types (with their
    // stimuli) only when withTrialTable.
    std::vector<FileBlock> Blocks(bool withTrialTable) const;
    void AddUnsizedBlocks(std::vector<FileBlock>& blocks) const;
    // The bytes before the data area, refused (Error naming both files) unless a template of them
    // opens with this file's own blocks.
    std::vector<std::uint8_t> TemplateBytes(const std::string& target) const;
    // Throws Error naming the file and the block that bytes [begin, end) would overwrite.
    void CheckNothingOverwritten(std::uint64_t begin, std::uint64_t end, const std::string& what,
                                 bool withTrialTable) const;
    void Assign(TEEGContents&& contents);
    bool BlockLayout() const;
    bool CanRead() const;
    bool CanWrite() const;
    std::uint64_t SampleRowBytes() const;
    std::uint64_t GetDataBlock(std::uint8_t* buffer, std::uint64_t room, TPosition& position,
                               std::uint64_t samples);

    RecordingStream fEEGStream;
    std::string fFileName;
    bool fOpened = false;
    OpenMode fMode = OpenMode::eNotOpened;
    TeegHeader fHeader;
    TEEG_InvInfo fInvInfo;
    TtagEEG_VIEW fEEGView;
    std::vector<TeegChannel> fArrayChannels;
    std::vector<TFragHeader> fArrayFragHeader;
    std::vector<TFragInfo> fArrayFragInfo;
    TArrayStim fArrayStim;
    TArrayTrial fArrayTrial;
};

}  // namespace vexa
