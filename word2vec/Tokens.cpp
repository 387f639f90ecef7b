/*
 * Reads the dictionary and token-text files into TDict and TTokenText. Each loader splits the file
 * into ';' fields with GetFileToStrings and skips the header line. It then parses every data line
 * through DataLine into a local vector and appends the entries only once all lines have been read,
 * numbering each fNum from the list's current count. DataLine turns a missing field or a bad
 * integer into an Error naming the file and the line.
 */
#include "word2vec/Tokens.h"

#include <limits>
#include <utility>

#include "numerics/DelimitedText.h"
#include "numerics/Error.h"
#include "numerics/NumberText.h"

namespace vexa {

namespace {

// The fields of one data line, read with errors that name the file and the line.
class DataLine {
  public:
    DataLine(const std::string& file, std::size_t index, const TStrings& fields)
        : file_(file), line_(index + 1), fields_(fields) {}

    // Field Index, counted from 0, as the string list gives it.
    const std::string& Text(std::size_t index) const {
        // The message gives the 0-based field index: the line "2;b" has fields 0 and 1, so asking
        // for field 2 reports "(2)".
        if (index >= fields_.size())
            Fail("List index out of bounds (" + std::to_string(index) + ")");
        return fields_[index];
    }

    std::int32_t Integer(std::size_t index) const {
        const std::string& text = Text(index);
        const auto value = ParseInteger(text);
        // Numbers that parse but fall outside int32 are rejected with the same message as text
        // that is not a number.
        if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
            *value > std::numeric_limits<std::int32_t>::max())
            Fail("'" + text + "' is not a valid integer value");
        return static_cast<std::int32_t>(*value);
    }

    [[noreturn]] void Fail(const std::string& what) const {
        throw Error("File " + file_ + ", line " + std::to_string(line_) + ": " + what);
    }

  private:
    // These are references, so a DataLine is only valid while the file name and the field list it
    // was built from still exist; each one lives for a single loop pass.
    const std::string& file_;
    std::size_t line_;
    const TStrings& fields_;
};

}  // namespace

const TToken& TDict::Item(int Index) const {
    if (Index < 0 || Index >= Count()) throw Error(kArgumentOutOfRange);
    return fItems[static_cast<std::size_t>(Index)];
}

void TDict::LoadDict(const std::string& FileName) {
    const TStringsList lines = GetFileToStrings(FileName, ';');
    std::vector<TToken> read;
    // An empty file yields no lines, and this guard keeps size() - 1 from wrapping around.
    read.reserve(lines.empty() ? 0 : lines.size() - 1);
    // The first line is the header.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const DataLine line(FileName, i, lines[i]);
        TToken& token = read.emplace_back();
        token.fId = line.Integer(0);
        token.fWord = line.Text(1);
        token.fFrec = line.Integer(2);
    }
    fItems.reserve(fItems.size() + read.size());
    for (TToken& token : read) {
        // Count() grows with each push: with 3 entries already present, the new ones get positions
        // 3, 4 and so on.
        token.fNum = Count();
        fItems.push_back(std::move(token));
    }
}

const TWordTk& TTokenText::Item(int Index) const {
    if (Index < 0 || Index >= Count()) throw Error(kArgumentOutOfRange);
    return fItems[static_cast<std::size_t>(Index)];
}

void TTokenText::LoadText(const std::string& FileName, std::optional<int> DictSize) {
    const TStringsList lines = GetFileToStrings(FileName, ';');
    std::vector<TWordTk> read;
    read.reserve(lines.empty() ? 0 : lines.size() - 1);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const DataLine line(FileName, i, lines[i]);
        TWordTk& word = read.emplace_back();
        word.fToken = line.Integer(0);
        word.fLine = line.Integer(1);
        word.fDelim1 = line.Text(2);
        word.fDelim2 = line.Text(3);
        word.fDelim3 = line.Text(4);
        word.fFile = line.Text(5);
        // The token is checked only when a dictionary size is given; without one, any integer is
        // accepted.
        if (DictSize && (word.fToken < 0 || word.fToken >= *DictSize))
            line.Fail(std::string(kArgumentOutOfRange) + ": token " + std::to_string(word.fToken) +
                      ", the dictionary has " + std::to_string(*DictSize) + " words");
    }
    fItems.reserve(fItems.size() + read.size());
    for (TWordTk& word : read) {
        word.fNum = Count();
        fItems.push_back(std::move(word));
    }
}

}  // namespace vexa
