// What the sample matrix knows about its recordings: the opened files, their fragments and
// trials, and one lead per montage channel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "brain/Electrodes.h"

namespace vexa {

// Rows of the matrix are counted in 64 bits throughout.
class TEEGFile {
  public:
    TEEGFile(std::string nameEEG, std::uint64_t startIndex, std::uint64_t len)
        : fNameEEG(std::move(nameEEG)), fStartIndex(startIndex), fLen(len) {}
    const std::string& NameEEG() const { return fNameEEG; }   // the ".exp" name as given
    std::uint64_t StartIndex() const { return fStartIndex; }  // the file's first row
    std::uint64_t Len() const { return fLen; }                // its rows

  private:
    std::string fNameEEG;
    std::uint64_t fStartIndex;
    std::uint64_t fLen;
};

class TFragment {
  public:
    TFragment(std::int32_t fileNum, std::string nameFrag, std::uint64_t startIndex,
              std::uint64_t len)
        : fFileNum(fileNum), fNameFrag(std::move(nameFrag)), fStartIndex(startIndex), fLen(len) {}
    std::int32_t FileNum() const { return fFileNum; }
    const std::string& NameFrag() const { return fNameFrag; }
    std::uint64_t StartIndex() const { return fStartIndex; }  // first row in the matrix
    std::uint64_t Len() const { return fLen; }

  private:
    std::int32_t fFileNum;
    std::string fNameFrag;
    std::uint64_t fStartIndex;
    std::uint64_t fLen;
};

class TTrial {
  public:
    explicit TTrial(std::int32_t fileNum = 0) : fFileNum(fileNum) {}
    std::int32_t FileNum() const { return fFileNum; }
    std::int32_t NumInFile() const { return fNumInFile; }
    void SetNumInFile(std::int32_t v) { fNumInFile = v; }
    std::int32_t TrialType() const { return fTrialType; }
    void SetTrialType(std::int32_t v) { fTrialType = v; }
    std::int32_t StimLabel() const { return fStimLabel; }
    void SetStimLabel(std::int32_t v) { fStimLabel = v; }
    std::int32_t TrialLabel() const { return fTrialLabel; }
    void SetTrialLabel(std::int32_t v) { fTrialLabel = v; }
    std::uint64_t StartIndexOnFile() const { return fStartIndexOnFile; }  // row within its file
    void SetStartIndexOnFile(std::uint64_t v) { fStartIndexOnFile = v; }
    std::uint64_t StartIndex() const { return fStartIndex; }  // row in the matrix
    void SetStartIndex(std::uint64_t v) { fStartIndex = v; }
    std::uint32_t ReacTime() const { return fReacTime; }
    void SetReacTime(std::uint32_t v) { fReacTime = v; }
    std::uint64_t Len() const { return fLen; }
    void SetLen(std::uint64_t v) { fLen = v; }

  private:
    std::int32_t fFileNum;
    std::int32_t fNumInFile = 0;
    std::int32_t fTrialType = 0;
    std::int32_t fStimLabel = 0;
    std::int32_t fTrialLabel = 0;
    std::uint64_t fStartIndexOnFile = 0;
    std::uint64_t fStartIndex = 0;
    std::uint32_t fReacTime = 0;
    std::uint64_t fLen = 0;
};

class TEEGLeadList;

// One montage channel: its name ("<active>_<reference>"), its electrode, its column, whether
// the vectors include it, and the mean and standard deviation they scale it by.
class TLeadEEG {
  public:
    TLeadEEG(TEEGLeadList* list, std::string name, TLeads leadIndex, std::int32_t index)
        : fList(list), fName(std::move(name)), fLeadIndex(leadIndex), fIndex(index) {}
    TLeadEEG(const TLeadEEG&) = delete;
    TLeadEEG& operator=(const TLeadEEG&) = delete;

    const std::string& Name() const { return fName; }
    void SetName(std::string name) { fName = std::move(name); }
    TLeads LeadIndex() const { return fLeadIndex; }
    void SetLeadIndex(TLeads lead) { fLeadIndex = lead; }
    std::int32_t Index() const { return fIndex; }
    void SetIndex(std::int32_t index) { fIndex = index; }
    bool Used() const { return fUsed; }
    // Sets the flag and recounts the used leads of the whole list.
    void SetUsed(bool value);
    double Mean() const { return fMean; }
    double StDev() const { return fStDev; }

  private:
    friend class TEEGBinArray;
    TEEGLeadList* fList;
    std::string fName;
    TLeads fLeadIndex;
    std::int32_t fIndex;
    bool fUsed = false;
    double fMean = 0.0;
    double fStDev = 1.0;
};

// The owning list of the leads. Leads point back at it, so it never moves.
class TEEGLeadList {
  public:
    TEEGLeadList() = default;
    TEEGLeadList(const TEEGLeadList&) = delete;
    TEEGLeadList& operator=(const TEEGLeadList&) = delete;

    std::size_t Count() const { return fItems.size(); }
    TLeadEEG& operator[](std::size_t i) { return *fItems.at(i); }
    const TLeadEEG& operator[](std::size_t i) const { return *fItems.at(i); }
    std::int32_t UsedCount() const { return fUsedCount; }

    TLeadEEG& Add(std::string name, TLeads leadIndex, std::int32_t index) {
        fItems.push_back(std::make_unique<TLeadEEG>(this, std::move(name), leadIndex, index));
        return *fItems.back();
    }
    void Clear() {
        fItems.clear();
        fUsedCount = 0;
    }
    void RecountUsed() {
        fUsedCount = 0;
        for (const auto& lead : fItems)
            fUsedCount += lead->Used() ? 1 : 0;
    }

  private:
    std::vector<std::unique_ptr<TLeadEEG>> fItems;
    std::int32_t fUsedCount = 0;
};

inline void TLeadEEG::SetUsed(bool value) {
    fUsed = value;
    if (fList != nullptr) fList->RecountUsed();
}

using TEEGFileList = std::vector<TEEGFile>;
using TEEGFragmentList = std::vector<TFragment>;
using TEEGTrialList = std::vector<TTrial>;

}  // namespace vexa
