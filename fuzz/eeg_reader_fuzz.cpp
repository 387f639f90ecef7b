// The ".eeg" reader on arbitrary bytes: it either refuses the file with an Error or serves
// records that agree with each other; it never reads outside its buffers.
#include <cstdint>

#include "FuzzFiles.h"
#include "eeg/EEG.h"
#include "numerics/Error.h"

using namespace vexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One folder per process, reused by every input; each input overwrites input.eeg.
    static const fuzz::FuzzFolder folder;
    const std::string path = folder.Write("input.eeg", data, size);
    TEEG eeg;
    try {
        eeg.OpenEEG(path, OpenMode::eOpenRead);
    } catch (const Error&) {
        // A refused file must leave the reader closed with no montage.
        fuzz::Require(!eeg.Opened() && eeg.MonChanNmb() == 0);
        return 0;
    }
    const TeegHeader& h = eeg.Header();
    fuzz::Require(h.SamplingRate > 0 && h.ChanNmb > 0 && eeg.MonChanNmb() <= 32);

    for (int i = 0; i < eeg.MonChanNmb(); ++i) {
        const std::string name = eeg.ChannelNameMontage(i);
        // A montage channel's name must equal its active and reference names joined by "_".
        fuzz::Require(name == eeg.ActiveChannelNameMontage(i) + "_" + eeg.RefChannelNameMontage(i));
        fuzz::Require(Ord(eeg.ActiveLead(i)) < kLeadCount);
    }
    // Asking for one lead past the montage must throw; reaching Require(false) traps the run.
    try {
        eeg.ActiveLead(eeg.MonChanNmb());
        fuzz::Require(false);
    } catch (const Error&) {
    }

    std::uint64_t previousEnd = 0;
    for (int i = 0; i < eeg.FragNmb(); ++i) {
        const TFragInfo info = eeg.FragInfo(i);
        // Summed in 64 bits so that StartSample plus SampleNmb cannot wrap. Fragments must follow
        // in order, without overlap, and within the header's sample count.
        const std::uint64_t end = std::uint64_t{info.StartSample} + info.SampleNmb;
        fuzz::Require(info.StartSample >= previousEnd && end <= h.SampleNmb);
        previousEnd = end;
        (void)eeg.FragHeader(i);
    }
    for (int i = 0; i < eeg.StimNmb(); ++i)
        (void)eeg.Stimuls(i);
    for (int i = 0; i < eeg.TrialNmb(); ++i)
        (void)eeg.Trial(i);
    for (int i = 0; i < eeg.ChannelNmb(); ++i)
        (void)eeg.ChanPar(i);
    (void)eeg.MsToSamples(0xFFFFFFFFu);
    (void)eeg.SamplesToMs(0xFFFFFFFFu);

    // The sample readers on whatever the header claims.
    for (const std::uint64_t s : {std::uint64_t{0}, std::uint64_t{h.SampleNmb} / 2,
                                  std::uint64_t{h.SampleNmb}, std::uint64_t{0xFFFFFFFFu}})
        (void)eeg.GetOffsetEEGData(s);
    TEEGArray samples;
    // Whenever samples come back, there must be one row per header channel, each holding exactly
    // got values.
    const std::uint64_t got = eeg.GetEEGArray(samples, 0, 50);
    if (got > 0) fuzz::Require(samples.size() == h.ChanNmb && samples[0].size() == got);
    std::vector<std::uint8_t> raw;
    // The count reported must never exceed what the buffer holds.
    fuzz::Require(eeg.GetEEGData(raw, 7, 1000) <= raw.size());
    return 0;
}
