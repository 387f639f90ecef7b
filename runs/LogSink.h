// The log the commands and runs write to: lines are appended at its end and never edited, a
// learning run reads back the last few, a generation run saves the whole log and empties it. The
// program's log pane implements it; TMemoryLog keeps the lines in memory for tests and headless
// runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

class TLogSink {
  public:
    virtual ~TLogSink() = default;

    virtual void Add(std::string_view line) = 0;
    // Appends several lines at once (a structure listing, a matrix); as Add for each.
    virtual void AddLines(const std::vector<std::string>& lines);
    virtual std::size_t Count() const = 0;
    // The last n lines, oldest first; all of them when the log holds fewer.
    virtual std::vector<std::string> LastLines(std::size_t n) const = 0;
    virtual std::vector<std::string> Lines() const = 0;
    virtual void Clear() = 0;
};

class TMemoryLog final : public TLogSink {
  public:
    TMemoryLog() = default;
    explicit TMemoryLog(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    void Add(std::string_view line) override { lines_.emplace_back(line); }
    std::size_t Count() const override { return lines_.size(); }
    std::vector<std::string> LastLines(std::size_t n) const override;
    std::vector<std::string> Lines() const override { return lines_; }
    void Clear() override { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
};

// Writes every line of the log to the file, each ended by CR LF, replacing the file; the save
// goes through a temporary file, so a failed save leaves an existing file as it was.
void SaveLog(const TLogSink& log, const std::string& path);

}  // namespace vexa
