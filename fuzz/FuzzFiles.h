// Fuzz inputs become files, since the readers under test read files. Each process writes into
// its own folder under $TMPDIR.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace vexa::fuzz {

class FuzzFolder {
  public:
    FuzzFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vexa-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~FuzzFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    std::string File(const std::string& name) const { return (path_ / name).string(); }

    std::string Write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
        const std::string path = File(name);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) std::abort();
        if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
        std::fclose(f);
        return path;
    }

  private:
    std::filesystem::path path_;
};

// Stops the run on a broken invariant, so libFuzzer keeps the input.
inline void Require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace vexa::fuzz
