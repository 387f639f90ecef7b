/*
 * Builds the sample matrix in two stages. The public constructor passes Prepare's result to a
 * private one. Prepare therefore checks the inputs and reads every recording's montage, fragments
 * and trials through ReadRecording before the TLinearStorage base loads any sample. The private
 * constructor then checks that each loaded file holds whole rows and records where each file
 * begins and how long it is. It also moves fragments and trials from samples of their own file to
 * rows of the matrix.
 */
#include "eeg/EEGBinArray.h"

#include <filesystem>
#include <system_error>

#include "eeg/CompanionFile.h"
#include "eeg/EEG.h"
#include "numerics/Error.h"

namespace vexa {

// The metadata of one recording, read before any sample is loaded.
struct TEEGBinArray::Recording {
    // Start and length are in samples of its own file; the private constructor adds the file's
    // first row.
    struct Fragment {
        std::string name;
        std::uint64_t startSample;
        std::uint64_t sampleNmb;
    };
    // startOnFile is the stimulus time, converted to a sample of its own file.
    struct Trial {
        TEegTrial record;
        std::uint16_t stimCode;
        std::uint64_t startOnFile;
    };
    std::vector<std::string> montage;
    std::vector<TLeads> activeLeads;
    std::vector<Fragment> fragments;
    std::vector<Trial> trials;
};

struct TEEGBinArray::Prepared {
    std::uint64_t channels = 0;
    double timeMsSample = 0.0;
    std::vector<Recording> recordings;  // empty without the ".eeg" files
};

namespace {

[[noreturn]] void NonDivisible(const std::string& name) {
    throw Error("Error Loading EEG Files. File " + name +
                " have length non divide on Number of Channel");
}

// An export must hold whole rows of whole floats. Checked before the load, so a bad file fails
// without reading gigabytes first; a missing file is left to the load, which names it.
void CheckExportSize(const std::string& name, std::uint64_t channels) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(name, ec);
    // With 19 channels a row takes 76 bytes, so a file of 7600 bytes passes and one of 7601 fails.
    // If the size cannot be read, ec is set and the check is skipped.
    if (!ec && size % (4 * channels) != 0) NonDivisible(name);
}

}  // namespace

TEEGBinArray::Recording TEEGBinArray::ReadRecording(TEEG& reader, const std::string& eegName) {
    reader.OpenEEG(eegName, OpenMode::eOpenRead);
    const int montage = reader.MonChanNmb();
    if (montage == 0) throw Error("EEG file " + eegName + ": the montage has no channels");
    // Trial j takes its code and start from stimulus tag j below, so every trial needs a tag at
    // its own index.
    if (reader.TrialNmb() > reader.StimNmb())
        throw Error("EEG file " + eegName + ": " + std::to_string(reader.TrialNmb()) +
                    " trials but only " + std::to_string(reader.StimNmb()) + " stimulus tags");
    TEEGBinArray::Recording r;
    for (int j = 0; j < montage; ++j) {
        r.montage.push_back(reader.ChannelNameMontage(j));
        r.activeLeads.push_back(reader.ActiveLead(j));
    }
    for (int j = 0; j < reader.FragNmb(); ++j) {
        const TFragInfo info = reader.FragInfo(j);
        r.fragments.push_back(
            {AnsiText(reader.FragHeader(j).Name), info.StartSample, info.SampleNmb});
    }
    for (int j = 0; j < reader.TrialNmb(); ++j) {
        const TStimTag stim = reader.Stimuls(j);
        r.trials.push_back({reader.Trial(j), stim.Code, reader.MsToSamples(stim.StartTime)});
    }
    return r;
}

// Prepare is an argument of the delegated constructor, so it runs before the base class loads the
// exports.
TEEGBinArray::TEEGBinArray(const std::vector<std::string>& expFiles, bool loadFromEEG,
                           int channelsNum)
    : TEEGBinArray(Prepare(expFiles, loadFromEEG, channelsNum), expFiles) {}

TEEGBinArray::Prepared TEEGBinArray::Prepare(const std::vector<std::string>& expFiles,
                                             bool loadFromEEG, int channelsNum) {
    if (expFiles.empty()) throw Error("Error Loading EEG Files. No files given");
    Prepared p;
    if (!loadFromEEG) {
        if (channelsNum <= 0)
            throw Error("Error Loading EEG Files. The number of channels must be positive, not " +
                        std::to_string(channelsNum));
        p.channels = static_cast<std::uint64_t>(channelsNum);
        for (const auto& name : expFiles)
            CheckExportSize(name, p.channels);
        return p;
    }
    TEEG reader;
    for (const auto& name : expFiles) {
        // A missing export is named as such, not by its missing recording file.
        std::error_code ec;
        if (!std::filesystem::exists(name, ec)) throw Error("File " + name + " not found");
        Recording r = ReadRecording(reader, FindEegFileFor(name));
        // Frec is the sample rate of the recording just opened. At 250 samples per second, one
        // sample spans 4 ms.
        p.timeMsSample = 1000.0 / reader.Frec();
        if (p.recordings.empty()) {
            // The first montage fixes the channel count, and each later montage must match it name
            // for name and in the same order.
            p.channels = r.montage.size();
        } else if (r.montage != p.recordings.front().montage) {
            // A channel of one recording would be read as another electrode's in the next.
            throw Error("Error Loading EEG Files. Some Files have different montages");
        }
        // Done only here, because the channel count is known only after the recording is read.
        CheckExportSize(name, p.channels);
        p.recordings.push_back(std::move(r));
    }
    return p;
}

TEEGBinArray::TEEGBinArray(Prepared&& p, const std::vector<std::string>& expFiles)
    : TLinearStorage(expFiles, TArrayType::mtSingle), fTimeMsSample(p.timeMsSample) {
    const std::uint64_t c = p.channels;
    for (std::size_t i = 0; i < FileCount(); ++i) {
        const TFilePar& par = FilePar(i);
        // StartIndex and Len count values. A start or length that is not a multiple of the channel
        // count would shift every later row onto the wrong channels.
        if (par.StartIndex % c != 0)
            throw Error("Error Loading EEG Files. Files before " + par.Name + " have error length");
        if (par.Len % c != 0) NonDivisible(par.Name);
        // With 19 channels, a file of 1900 values starting at value 3800 becomes rows 200 to 299.
        fEEGFiles.emplace_back(par.Name, par.StartIndex / c, par.Len / c);
    }
    for (std::size_t i = 0; i < p.recordings.size(); ++i) {
        const Recording& r = p.recordings[i];
        const std::uint64_t fileStart = fEEGFiles[i].StartIndex();
        const auto fileNum = static_cast<std::int32_t>(i);
        // Leads are added only while the list is short of c, which happens only for the first
        // recording; the montages were already checked to be equal. Without the ".eeg" files there
        // are no recordings, so there are no leads.
        if (fLeads.Count() != c) {
            for (std::size_t j = 0; j < c; ++j)
                fLeads.Add(r.montage[j], r.activeLeads[j], static_cast<std::int32_t>(j));
        }
        for (const auto& f : r.fragments)
            fFrags.emplace_back(fileNum, f.name, f.startSample + fileStart, f.sampleNmb);
        for (std::size_t j = 0; j < r.trials.size(); ++j) {
            const auto& t = r.trials[j];
            TTrial& trial = fTrials.emplace_back(fileNum);
            trial.SetNumInFile(static_cast<std::int32_t>(j));
            trial.SetTrialType(t.record.TrialType);
            trial.SetStimLabel(t.stimCode);
            trial.SetTrialLabel(t.record.TrialLabel);
            trial.SetStartIndexOnFile(t.startOnFile);
            // The same shift as for fragments: the file's first row plus the sample within the
            // file.
            trial.SetStartIndex(t.startOnFile + fileStart);
            trial.SetReacTime(t.record.ReacTime);
        }
    }
    // The row count is the total number of values divided by the channel count.
    SetDim({ALength() / c, c});
}

}  // namespace vexa
