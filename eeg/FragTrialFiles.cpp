/*
 * Fills a TEEGBinArray's fragment or trial list from a semicolon-separated text file, one entry
 * per line. Each line is wrapped in ListLine, which checks the field count and parses integers
 * within a range, throwing Error with the file name and the 1-based line number. Each list is
 * built in a local and moved into its member only after every line has parsed, so a file that
 * fails leaves the previous list untouched.
 */
#include <limits>

#include "eeg/EEGBinArray.h"
#include "numerics/DelimitedText.h"
#include "numerics/Error.h"
#include "numerics/NumberText.h"

namespace vexa {

namespace {

// The fields of one line of a fragment or trial file, read with errors that name the place.
class ListLine {
  public:
    // Holds references to the file name and fields, so a ListLine must not outlive the line it
    // reads; both loops keep it inside one iteration.
    ListLine(const std::string& file, std::size_t index, const TStrings& fields)
        : file_(file), line_(index + 1), fields_(fields) {}

    // Text and Integer index fields_ unchecked, so Need must come first with the highest index
    // used plus one.
    void Need(std::size_t count) const {
        if (fields_.size() < count)
            Fail(std::to_string(fields_.size()) + " fields, " + std::to_string(count) + " needed");
    }
    const std::string& Text(std::size_t i) const { return fields_[i]; }

    // An unparsable or out-of-range value fails the same way; for example, with min 0, "-1" is
    // rejected.
    std::int64_t Integer(std::size_t i, std::int64_t min, std::int64_t max) const {
        const auto value = ParseInteger(fields_[i]);
        if (!value || *value < min || *value > max)
            Fail("'" + fields_[i] + "' is not a valid integer value");
        return *value;
    }
    std::int32_t Int32(std::size_t i) const {
        return static_cast<std::int32_t>(Integer(i, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
    }
    // A row index may be any non-negative int64 and is returned as uint64.
    std::uint64_t Row(std::size_t i) const {
        return static_cast<std::uint64_t>(Integer(i, 0, std::numeric_limits<std::int64_t>::max()));
    }

  private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw Error("File " + file_ + ", line " + std::to_string(line_) + ": " + what);
    }

    const std::string& file_;
    std::size_t line_;
    const TStrings& fields_;
};

}  // namespace

void TEEGBinArray::LoadFrags(const std::string& fileFrags) {
    const TStringsList lines = GetFileToStrings(fileFrags, ';');
    TEEGFragmentList frags;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ListLine line(fileFrags, i, lines[i]);
        line.Need(4);
        // The file number is optional: anything but an integer reads as file 0.
        const auto fileNum = ParseInteger(line.Text(0));
        const bool fits = fileNum && *fileNum >= std::numeric_limits<std::int32_t>::min() &&
                          *fileNum <= std::numeric_limits<std::int32_t>::max();
        // For example, "x;Rest;0;500" becomes file 0, name "Rest", rows 0 and 500.
        frags.emplace_back(fits ? static_cast<std::int32_t>(*fileNum) : 0, line.Text(1),
                           line.Row(2), line.Row(3));
    }
    fFrags = std::move(frags);
}

void TEEGBinArray::LoadTrials(const std::string& fileTrials) {
    const TStringsList lines = GetFileToStrings(fileTrials, ';');
    TEEGTrialList trials;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ListLine line(fileTrials, i, lines[i]);
        line.Need(5);
        TTrial& trial = trials.emplace_back(0);
        trial.SetNumInFile(line.Int32(0));
        trial.SetStartIndex(line.Row(1));
        trial.SetTrialType(line.Int32(2));
        trial.SetStimLabel(line.Int32(3));
        trial.SetTrialLabel(line.Int32(4));
    }
    fTrials = std::move(trials);
}

}  // namespace vexa
