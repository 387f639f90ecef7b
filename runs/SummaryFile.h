// The learning run's summaries, written line by line as the run goes on, so that the run holds
// none of their lines: they wait in a file beside the result and take the result's name when the
// run ends, as if the whole summary had been written then (ResultPath finds the name and logs a
// changed one).
//
// Their lines have no other copy, so no failure deletes them. A summary that can no longer be
// written (a full disk, a limit on file size) is written no further and keeps, in the file it
// waits in, its lines up to its last checkpoint; one that cannot take its name (the output folder
// chosen meanwhile is gone or full) keeps all its lines there. The error says where they are.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "numerics/TextFile.h"

namespace vexa {

class TLogSink;
class TRunHost;

class TSummaryFile {
  public:
    // A summary to be named name (stem and extension) in the host's output directory, opening
    // with its header line, which is on the disk from the start. Throws Error naming the file
    // when the folder takes no new file.
    TSummaryFile(const TRunHost& host, std::string name, std::string_view header);

    // One line, then CR LF. A summary that could not be written takes no more lines: its
    // failure waits for Checkpoint or Finish to report it.
    void Line(std::string_view text);
    // One line: head, then the values in the general format separated by ';', then CR LF; the
    // same text as head + Arr2Csv(values, ';'), without making it in one piece.
    void NumbersLine(std::string_view head, std::span<const double> values);

    // The lines so far go to the file (the run's checkpoint: the end of a length), so that
    // memory holds none of them and a failure later keeps them. Throws, once, the failure of a
    // summary that could not be written, naming it and the file that holds its lines.
    void Checkpoint();

    // The summary takes its name. Once only, on every way out of the run. Throws Error naming
    // the summary and the file that keeps its lines when it cannot, and reports a failure to
    // write it that no checkpoint has reported.
    void Finish(TLogSink& log);

  private:
    // A failure of write ends the writing and waits to be reported.
    template <typename TWrite>
    void Writing(TWrite&& write);
    void ReportFailure();

    const TRunHost& host_;
    std::string name_;
    AtomicFileWriter file_;
    // No more lines are written: the summary failed or took its name.
    bool done_ = false;
    // The failure that ended the writing, until it is reported.
    std::string unreported_;
};

// Checkpoint or Finish of every summary, each tried whatever became of the ones before it; then
// one Error listing every failure, a line each.
void CheckpointAll(std::initializer_list<TSummaryFile*> summaries);
void FinishAll(std::initializer_list<TSummaryFile*> summaries, TLogSink& log);

}  // namespace vexa
