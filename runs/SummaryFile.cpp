#include "runs/SummaryFile.h"

#include <algorithm>

#include "numerics/DelimitedText.h"
#include "runs/ResultFiles.h"
#include "runs/RunHost.h"

namespace vexa {

namespace {

constexpr const char* kLineEnd = "\r\n";
// Values formatted at a time: some 100 kB of text.
constexpr std::size_t kValuesAtATime = 4096;

}  // namespace

TSummaryFile::TSummaryFile(const TRunHost& host, std::string name)
    : host_(host), name_(std::move(name)), file_(host.OutputPath(name_).string()) {}

void TSummaryFile::Line(std::string_view text) {
    file_.Write(text);
    file_.Write(kLineEnd);
}

void TSummaryFile::NumbersLine(std::string_view head, std::span<const double> values) {
    file_.Write(head);
    std::string text;
    for (std::size_t first = 0; first < values.size(); first += kValuesAtATime) {
        text.clear();
        if (first > 0) text.push_back(';');
        AppendCsv(text, values.subspan(first, std::min(kValuesAtATime, values.size() - first)),
                  ';');
        file_.Write(text);
    }
    file_.Write(kLineEnd);
}

void TSummaryFile::Finish(TLogSink& log) {
    file_.CommitAs(ResultPath(host_, log, name_).string());
}

}  // namespace vexa
