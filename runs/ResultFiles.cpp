#include "runs/ResultFiles.h"

#include <system_error>

#include "runs/LogSink.h"
#include "runs/RunHost.h"

namespace vexa {

namespace {

bool Taken(const std::filesystem::path& dir, const std::string& stem,
           std::span<const std::string_view> extensions) {
    for (const std::string_view extension : extensions) {
        std::error_code ec;
        // A name that cannot be looked at counts as taken: better a new name than a lost file.
        const bool exists = std::filesystem::exists(dir / (stem + std::string(extension)), ec);
        if (exists || ec) return true;
    }
    return false;
}

}  // namespace

std::string FreeStem(const std::filesystem::path& dir, const std::string& stem,
                     std::span<const std::string_view> extensions) {
    if (!Taken(dir, stem, extensions)) return stem;
    for (long long n = 2;; ++n) {
        std::string candidate = stem + "_" + std::to_string(n);
        if (!Taken(dir, candidate, extensions)) return candidate;
    }
}

std::string ResultStem(const TRunHost& host, TLogSink& log, const std::string& stem,
                       std::initializer_list<std::string_view> extensions) {
    const std::span<const std::string_view> all(extensions.begin(), extensions.size());
    std::string free = FreeStem(host.OutputDir(), stem, all);
    if (free == stem) return free;
    for (const std::string_view extension : extensions) {
        const std::string name = stem + std::string(extension);
        const std::string written = free + std::string(extension);
        if (Taken(host.OutputDir(), stem, {&extension, 1}))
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
