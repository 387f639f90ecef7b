// The parameter grid: the key = value rows from which every command and run reads its
// settings. It starts with the compiled-in defaults (written with a decimal comma; numbers
// parse with "." or "," alike) and tells its listeners about every change, so an edit can be
// pushed into the current model at once.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

struct TParamRow {
    std::string Key;
    std::string Value;
    friend bool operator==(const TParamRow&, const TParamRow&) = default;
};

class TParamGrid {
  public:
    using TChangeListener = std::function<void(std::size_t row)>;

    // The eighteen default rows, in their order, followed by two empty rows.
    TParamGrid();
    TParamGrid(const TParamGrid&) = delete;
    TParamGrid& operator=(const TParamGrid&) = delete;

    const std::vector<TParamRow>& Rows() const { return rows_; }
    std::size_t RowCount() const { return rows_.size(); }

    // The first row whose key is name (exact, case-sensitive).
    std::optional<std::size_t> FindRow(std::string_view name) const;

    // The value text of the first row with that key; empty when no row has it.
    std::string GetParText(std::string_view name) const;
    // The value as a number ("." or "," as the decimal separator) or as a 32-bit integer.
    // Throws Error naming the key and the text when the value does not convert, and naming the
    // key when no row has it.
    double GetParNetD(std::string_view name) const;
    int GetParNetI(std::string_view name) const;

    // Changes a value and tells every listener, in the order they were added. A listener that
    // throws stops the rest; the new text stays.
    void SetValue(std::size_t row, std::string value);
    // The first row with that key; throws Error when there is none.
    void SetValue(std::string_view name, std::string value);

    void AddChangeListener(TChangeListener listener);

    // The grid as text lines, "key=value" per row; an empty row (no key, no value) is an empty
    // line. The runs append these to their summaries to record their settings.
    std::vector<std::string> Lines() const;

  private:
    const std::string& ValueOf(std::string_view name) const;

    std::vector<TParamRow> rows_;
    std::vector<TChangeListener> listeners_;
};

}  // namespace vexa
