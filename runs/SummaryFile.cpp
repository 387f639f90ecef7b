/*
 * Streams a summary through an AtomicFileWriter and commits it under a result name at the end.
 * Writing turns the first Error of Line or NumbersLine into a stored message and skips every later
 * write; Checkpoint flushes and then throws that message once, and Finish either reports it or
 * commits under the name ResultPath picks.
 */
#include "runs/SummaryFile.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "numerics/DelimitedText.h"
#include "numerics/Error.h"
#include "runs/ResultFiles.h"
#include "runs/RunHost.h"

namespace vexa {

namespace {

constexpr const char* kLineEnd = "\r\n";
// Values formatted at a time: some 100 kB of text.
constexpr std::size_t kValuesAtATime = 4096;

void ForEach(std::initializer_list<TSummaryFile*> summaries,
             const std::function<void(TSummaryFile&)>& action) {
    // One summary's failure does not stop the others; the messages are joined a line each, so two
    // failures give a two-line Error.
    std::string failures;
    for (TSummaryFile* summary : summaries) {
        try {
            action(*summary);
        } catch (const std::exception& e) {
            if (!failures.empty()) failures += '\n';
            failures += e.what();
        }
    }
    if (!failures.empty()) throw Error(failures);
}

}  // namespace

TSummaryFile::TSummaryFile(const TRunHost& host, std::string name, std::string_view header)
    : host_(host),
      name_(std::move(name)),
      file_(host.OutputPath(name_).string(), AtomicFileWriter::TOnFailure::Keep) {
    // Not yet a summary with lines to keep: a failure here leaves no file.
    file_.Write(header);
    file_.Write(kLineEnd);
    file_.Flush();
}

template <typename TWrite>
void TSummaryFile::Writing(TWrite&& write) {
    // Once done_ is set, writes are skipped silently and the failure waits in unreported_.
    if (done_) return;
    try {
        write();
    } catch (const Error& e) {
        done_ = true;
        unreported_ = std::string(e.what()) +
                      "; the summary is written no further, and its lines of every finished "
                      "length are kept in " +
                      file_.WorkPath();
    }
}

void TSummaryFile::ReportFailure() {
    // exchange empties the message, so each failure is thrown only once.
    if (!unreported_.empty()) throw Error(std::exchange(unreported_, {}));
}

void TSummaryFile::Line(std::string_view text) {
    Writing([&] {
        file_.Write(text);
        file_.Write(kLineEnd);
    });
}

void TSummaryFile::NumbersLine(std::string_view head, std::span<const double> values) {
    Writing([&] {
        file_.Write(head);
        std::string text;
        // Values go out in pieces of kValuesAtATime: 10000 values give pieces starting at 0, 4096
        // and 8192, each after the first opening with ';', so the separators match one AppendCsv
        // of the whole span.
        for (std::size_t first = 0; first < values.size(); first += kValuesAtATime) {
            text.clear();
            if (first > 0) text.push_back(';');
            AppendCsv(text, values.subspan(first, std::min(kValuesAtATime, values.size() - first)),
                      ';');
            file_.Write(text);
        }
        file_.Write(kLineEnd);
    });
}

void TSummaryFile::Checkpoint() {
    Writing([&] { file_.Flush(); });
    ReportFailure();
}

void TSummaryFile::Finish(TLogSink& log) {
    // A failed or finished summary is not committed again; only a waiting failure is thrown.
    if (done_) {
        ReportFailure();
        return;
    }
    // done_ is set before the commit, so a second Finish does nothing and no line can follow it.
    done_ = true;
    try {
        file_.CommitAs(ResultPath(host_, log, name_).string());
    } catch (const Error& e) {
        // A name that cannot be found leaves the file open; a failed commit has kept it already.
        file_.Keep();
        throw Error(std::string(e.what()) + "; its lines are kept in " + file_.WorkPath());
    }
}

void CheckpointAll(std::initializer_list<TSummaryFile*> summaries) {
    ForEach(summaries, [](TSummaryFile& summary) { summary.Checkpoint(); });
}

void FinishAll(std::initializer_list<TSummaryFile*> summaries, TLogSink& log) {
    ForEach(summaries, [&log](TSummaryFile& summary) { summary.Finish(log); });
}

}  // namespace vexa
