// The word network's inputs: the dictionary (one entry per word, its position being the index
// of the word's input and output cell) and the tokenised text (one entry per token, naming a
// dictionary position). Both come from ';'-separated files whose first line is a header.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vexa {

// One dictionary entry. fId is the file's identifier and takes part in nothing; a token names
// a word by fNum, its position in the dictionary.
struct TToken {
    std::int32_t fNum = 0;
    std::string fWord;
    std::int32_t fId = 0;
    std::int32_t fFrec = 0;
};

// One token of the text. Only fToken (a dictionary position) takes part in learning; the
// other fields are kept as the file gives them.
struct TWordTk {
    std::int32_t fNum = 0;
    std::int32_t fToken = 0;
    std::string fDelim1, fDelim2, fDelim3;
    std::int32_t fLine = 0;
    std::string fFile;
};

// The readers check every line before anything is appended: a bad line raises an Error naming
// the file and its line ("File <name>, line <n>: ...", lines counted from 1 with the header)
// and leaves the list as it was.

class TDict {
  public:
    int Count() const { return static_cast<int>(fItems.size()); }
    const TToken& Item(int Index) const;  // "Argument out of range" outside the list
    std::span<const TToken> Items() const { return fItems; }
    void Clear() { fItems.clear(); }

    // Appends one entry per data line: id; word; frequency; further fields ignored.
    void LoadDict(const std::string& FileName);

  private:
    std::vector<TToken> fItems;
};

class TTokenText {
  public:
    int Count() const { return static_cast<int>(fItems.size()); }
    const TWordTk& Item(int Index) const;  // "Argument out of range" outside the list
    std::span<const TWordTk> Items() const { return fItems; }
    void Clear() { fItems.clear(); }

    // Appends one entry per data line: token; line; delimiter 1; delimiter 2; delimiter 3; file;
    // further fields ignored. Given DictSize, a token that is not a position in a dictionary of
    // that many words makes its line a bad line too.
    void LoadText(const std::string& FileName, std::optional<int> DictSize = std::nullopt);

  private:
    std::vector<TWordTk> fItems;
};

// The text of the list's range error, raised for a position outside a list.
inline constexpr const char* kArgumentOutOfRange = "Argument out of range";

}  // namespace vexa
