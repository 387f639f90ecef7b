// A summary a run writes line by line as its work goes on, so that the run holds none of its
// lines: they wait in a file beside the result and take the result's name when the run ends, as
// if the whole summary had been written then (ResultPath finds the name and logs a changed one).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "numerics/TextFile.h"

namespace vexa {

class TLogSink;
class TRunHost;

class TSummaryFile {
  public:
    // A summary to be named name (stem and extension) in the host's output directory. Throws
    // Error naming the file when the folder takes no new file.
    TSummaryFile(const TRunHost& host, std::string name);

    // One line, then CR LF.
    void Line(std::string_view text);
    // One line: head, then the values in the general format separated by ';', then CR LF; the
    // same text as head + Arr2Csv(values, ';'), without making it in one piece.
    void NumbersLine(std::string_view head, std::span<const double> values);

    // The lines so far go to the file, so that memory holds none of them.
    void Flush() { file_.Flush(); }

    // The summary takes its name. Once only, on every way out of the run.
    void Finish(TLogSink& log);

  private:
    const TRunHost& host_;
    std::string name_;
    AtomicFileWriter file_;
};

}  // namespace vexa
