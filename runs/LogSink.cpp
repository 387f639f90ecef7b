/*
 * Provides the shared multi-line append, the in-memory tail read and saving any log to a file.
 */
#include "runs/LogSink.h"

#include <algorithm>

#include "numerics/TextFile.h"

namespace vexa {

void TLogSink::AddLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        Add(line);
}

std::vector<std::string> TMemoryLog::LastLines(std::size_t n) const {
    // With 10 lines and n = 3, first is 7; with n = 20 it is 0, never negative.
    const std::size_t first = lines_.size() - std::min(n, lines_.size());
    return {lines_.begin() + static_cast<std::ptrdiff_t>(first), lines_.end()};
}

void SaveLog(const TLogSink& log, const std::string& path) {
    WriteTextLines(path, log.Lines());
}

}  // namespace vexa
