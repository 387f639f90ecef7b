// How one fuzz input of the ".exp" loader target is laid out:
//   byte 0   flags: bit 0 two recordings; bit 1 no recording files, with 1 + bits 2..4 channels
//   byte 1   which of the first 8 leads are used
//   then per recording: U32 LE length and the ".eeg" bytes, U32 LE length and the ".exp" bytes
// Lengths past the end of the input are cut to what is there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa::fuzz {

struct ExpLoaderInput {
    std::uint8_t flags = 0;
    std::uint8_t usedLeads = 0;
    std::vector<std::string> eegFiles;
    std::vector<std::string> expFiles;

    static ExpLoaderInput Parse(const std::uint8_t* data, std::size_t size) {
        ExpLoaderInput in;
        std::size_t at = 0;
        auto take = [&](std::size_t n) {
            n = std::min(n, size - at);
            std::string s(reinterpret_cast<const char*>(data) + at, n);
            at += n;
            return s;
        };
        auto length = [&] {
            const std::string b = take(4);
            std::uint32_t n = 0;
            for (std::size_t i = 0; i < b.size(); ++i)
                n |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[i])) << (8 * i);
            return n;
        };
        if (size >= 1) in.flags = data[at++];
        if (size >= 2) in.usedLeads = data[at++];
        const int recordings = (in.flags & 1) ? 2 : 1;
        for (int r = 0; r < recordings; ++r) {
            in.eegFiles.push_back(take(length()));
            in.expFiles.push_back(take(length()));
        }
        return in;
    }

    std::string Serialize() const {
        std::string out;
        out += static_cast<char>(flags);
        out += static_cast<char>(usedLeads);
        auto put = [&](const std::string& s) {
            for (int i = 0; i < 4; ++i)
                out += static_cast<char>((s.size() >> (8 * i)) & 0xFF);
            out += s;
        };
        for (std::size_t r = 0; r < eegFiles.size(); ++r) {
            put(eegFiles[r]);
            put(expFiles[r]);
        }
        return out;
    }
};

}  // namespace vexa::fuzz
