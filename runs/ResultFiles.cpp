#include "runs/ResultFiles.h"

#include "numerics/Error.h"
#include "runs/LogSink.h"
#include "runs/RunHost.h"

namespace vexa {

namespace {

// What the lookups of one stem's names found.
struct TStemLookup {
    bool Taken = false;  // a file of one of the names exists
    // The first name whose lookup failed, and why; empty when every lookup answered.
    std::filesystem::path Failed;
    std::error_code Error;
};

TStemLookup LookUpStem(const std::filesystem::path& dir, const std::string& stem,
                       std::span<const std::string_view> extensions, const TPathLookup& lookup) {
    TStemLookup found;
    for (const std::string_view extension : extensions) {
        const std::filesystem::path name = dir / (stem + std::string(extension));
        std::error_code error;
        if (lookup(name, error))
            found.Taken = true;
        else if (error && found.Failed.empty()) {
            found.Failed = name;
            found.Error = error;
        }
    }
    return found;
}

}  // namespace

bool PathExists(const std::filesystem::path& path, std::error_code& error) {
    return std::filesystem::exists(path, error);
}

std::string FreeStem(const std::filesystem::path& dir, const std::string& stem,
                     std::span<const std::string_view> extensions, const TPathLookup& lookup) {
    // A stem whose names cannot be looked at is written as it is: a folder or a name the file
    // system refuses makes the write fail with the file's name, and a lookup that failed for
    // another reason replaces no file it knows of.
    if (!LookUpStem(dir, stem, extensions, lookup).Taken) return stem;
    for (int n = 2; n <= kMaxStemNumber; ++n) {
        std::string candidate = stem + "_" + std::to_string(n);
        const TStemLookup found = LookUpStem(dir, candidate, extensions, lookup);
        if (!found.Failed.empty())
            throw Error("No free name for " + stem + " in the folder " + dir.string() + ": " +
                        found.Failed.filename().string() + " cannot be looked up (" +
                        found.Error.message() + ")");
        if (!found.Taken) return candidate;
    }
    throw Error("No free name for " + stem + " in the folder " + dir.string() + ": " + stem +
                " up to " + stem + "_" + std::to_string(kMaxStemNumber) + " are taken");
}

std::string ResultStem(const TRunHost& host, TLogSink& log, const std::string& stem,
                       std::initializer_list<std::string_view> extensions) {
    const std::span<const std::string_view> all(extensions.begin(), extensions.size());
    std::string free = FreeStem(host.OutputDir(), stem, all);
    if (free == stem) return free;
    for (const std::string_view extension : extensions) {
        const std::string name = stem + std::string(extension);
        const std::string written = free + std::string(extension);
        if (LookUpStem(host.OutputDir(), stem, {&extension, 1}, PathExists).Taken)
            log.Add("File " + name + " exists: written as " + written);
        else
            log.Add("File " + name + " written as " + written + " to keep the name of its pair");
    }
    return free;
}

std::filesystem::path ResultPath(const TRunHost& host, TLogSink& log, const std::string& name) {
    const std::string extension = std::filesystem::path(name).extension().string();
    const std::string stem = name.substr(0, name.size() - extension.size());
    return host.OutputPath(ResultStem(host, log, stem, {extension}) + extension);
}

}  // namespace vexa
