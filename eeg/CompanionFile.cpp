/*
 * Derives the .eeg companion name from an export path and, when that exact file is missing,
 * searches its folder for a match that ignores letter case. Case folding covers ASCII letters
 * only. A directory error ends the search quietly, and the exact name is returned.
 */
#include "eeg/CompanionFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vexa {

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

}  // namespace

std::string EegNameFor(const std::string& expFile) {
    const std::size_t slash = expFile.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = expFile.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "dir.v1/rec" becomes "dir.v1/rec.eeg"
    // rather than "dir.eeg".
    if (dot == std::string::npos || dot < nameStart) return expFile + ".eeg";
    return expFile.substr(0, dot) + ".eeg";
}

std::string FindEegFileFor(const std::string& expFile) {
    namespace fs = std::filesystem;
    const std::string exact = EegNameFor(expFile);
    std::error_code ec;
    // An error from exists counts as absence, not as failure.
    if (fs::exists(exact, ec)) return exact;

    const fs::path exactPath(exact);
    const std::string wanted = exactPath.filename().string();
    const fs::path folder = exactPath.has_parent_path() ? exactPath.parent_path() : fs::path(".");
    std::vector<std::string> matches;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (EqualIgnoringCase(name, wanted)) matches.push_back(name);
    }
    if (matches.empty()) return exact;
    // Sorting makes the choice among several matches stable; "REC.eeg" comes before "rec.EEG" in
    // byte order.
    std::sort(matches.begin(), matches.end());
    // When the path has no folder part, the bare name is returned, so it stays relative like the
    // input.
    return (exactPath.has_parent_path() ? (folder / matches.front()) : fs::path(matches.front()))
        .string();
}

}  // namespace vexa
