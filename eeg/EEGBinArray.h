// TEEGBinArray: the samples of one or more recordings as one matrix of floats, [row][channel],
// loaded from their ".exp" exports end to end, with the metadata of their ".eeg" files and the
// vectors the network consumes: raw, z-scored with an outlier clamp, or Gaussian-smoothed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eeg/EEGItems.h"
#include "numerics/LinearStorage.h"
#include "numerics/Types.h"

namespace vexa {

class TEEG;

class TEEGBinArray : public TLinearStorage {
  public:
    // Loads the exports in the given order. With loadFromEEG each export's ".eeg" file gives the
    // montage (one lead per channel, named "<active>_<reference>"), fragments and trials; without
    // it channelsNum gives the channel count and there are no leads. Every fault throws Error
    // before the matrix exists, so a caller's current matrix is never touched.
    TEEGBinArray(const std::vector<std::string>& expFiles, bool loadFromEEG, int channelsNum);
    TEEGBinArray(const TEEGBinArray&) = delete;
    TEEGBinArray& operator=(const TEEGBinArray&) = delete;

    std::uint64_t Rows() const { return Dim()[0]; }
    std::uint64_t Channels() const { return Dim()[1]; }

    TEEGFileList& EEGFiles() { return fEEGFiles; }
    const TEEGFileList& EEGFiles() const { return fEEGFiles; }
    TEEGFragmentList& EEGFrags() { return fFrags; }
    const TEEGFragmentList& EEGFrags() const { return fFrags; }
    TEEGTrialList& EEGTrials() { return fTrials; }
    const TEEGTrialList& EEGTrials() const { return fTrials; }
    TEEGLeadList& EEGLeads() { return fLeads; }
    const TEEGLeadList& EEGLeads() const { return fLeads; }
    double OutlierCoef() const { return fOutlierCoef; }
    void SetOutlierCoef(double coef) { fOutlierCoef = coef; }
    double TimeMsSample() const { return fTimeMsSample; }

    // Estimates the mean and standard deviation of every used lead from about one row in 60,
    // drawn from the process-wide generator. Throws Error, changing nothing, when a lead gets
    // fewer than two sampled rows (always for 210 rows or fewer, never for 310 or more, by the
    // draws in between) or values that are not numbers.
    void SetChannelVar();

    // The vectors of the used leads at one row, into result (resized only when its length
    // differs). A row outside the matrix throws "Error, Array out of first Bound".
    void GetVector(std::int64_t sample, TArray1D& result);
    // (v - mean) / (3 sd), a value more than OutlierCoef sd from the mean counting as the mean;
    // a lead without spread (sd 0) gives 0.
    void GetVectorZ(std::int64_t sample, TArray1D& result);
    // The sum of the scaled vectors of rows sample - wndLen .. sample + wndLen weighted by the
    // normal density with sd wndLen / 2; rows outside the matrix are left out. A wndLen of 1 or
    // less reads the row itself, as GetVectorZ.
    void GetVectorSmooth(std::int64_t sample, int wndLen, TArray1D& result);
    // How many rows on either side of its sample GetVectorSmooth reads.
    static std::int64_t SmoothReach(int wndLen) { return wndLen > 1 ? wndLen : 0; }
    // len raw values of column chan from startSample on; "This Channel not used" unless chan is
    // a used lead.
    void GetChannelArray(std::int64_t startSample, int chan, std::int64_t len, TArray1D& result);

    // Replace the fragments or trials by those of a ';'-separated file, one per line. A fault
    // throws Error naming the file and line, and keeps the list as it was.
    void LoadFrags(const std::string& fileFrags);
    void LoadTrials(const std::string& fileTrials);

  private:
    struct Recording;
    struct Prepared;
    static Recording ReadRecording(TEEG& reader, const std::string& eegName);
    static Prepared Prepare(const std::vector<std::string>& expFiles, bool loadFromEEG,
                            int channelsNum);
    TEEGBinArray(Prepared&& prepared, const std::vector<std::string>& expFiles);

    // A used lead as the getters apply it: a value farther than limit from the mean counts as
    // the mean, and the distance is multiplied by scale, 1 / (3 sd).
    struct UsedLead {
        std::size_t column;
        double mean;
        double limit;
        double scale;
    };
    void CollectUsedLeads();
    void CheckRow(std::int64_t sample) const;
    float At(std::uint64_t row, std::uint64_t column) const;

    TEEGFileList fEEGFiles;
    TEEGFragmentList fFrags;
    TEEGTrialList fTrials;
    TEEGLeadList fLeads;
    double fTimeMsSample = 0.0;
    TArray1D fSmoothArray;
    double fOutlierCoef = 4.0;
    std::vector<UsedLead> fUsed;  // scratch of the vector getters
};

}  // namespace vexa
