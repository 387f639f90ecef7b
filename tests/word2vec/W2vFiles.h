// Dictionary and text files for the word network's tests.
#pragma once

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace vexa::test {

// A dictionary of `words` entries: ids from 100, words "w0", "w1", ..., frequencies from 1.
inline std::string DictContent(int words) {
    std::string s = "Id;Word;Frec\r\n";
    for (int i = 0; i < words; ++i)
        s += std::to_string(100 + i) + ";w" + std::to_string(i) + ";" + std::to_string(i + 1) +
             "\r\n";
    return s;
}

// A text naming the given dictionary positions, one token per line.
inline std::string TextContent(const std::vector<int>& tokens) {
    std::string s = "Token;Line;D1;D2;D3;File\r\n";
    for (std::size_t i = 0; i < tokens.size(); ++i)
        s += std::to_string(tokens[i]) + ";" + std::to_string(i / 4 + 1) + "; ;,;.;src.txt\r\n";
    return s;
}

}  // namespace vexa::test
