/*
 * Holds the named settings rows, looks them up by key, converts their values to numbers and
 * notifies listeners on each change. Reads go through FindRow; both SetValue overloads end in the
 * row-index one, which is the only place values change and listeners are called. Lines renders the
 * rows for the run summaries.
 */
#include "runs/ParamGrid.h"

#include <cmath>
#include <limits>

#include "numerics/Error.h"
#include "numerics/NumberText.h"

namespace vexa {

namespace {

// Puts the key in double quotes for the error messages.
std::string QuotedKey(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

}  // namespace

// Numeric defaults use a decimal comma, which ParseNumber accepts.
TParamGrid::TParamGrid()
    : rows_{
          {"CoefLearn", "0,002"},
          {"Mu", "0,3"},
          {"MuInp", "0,3"},
          {"Noise", "0,0"},
          {"InitWeight", "0,7"},
          {"Generate", "Activate"},
          {"EEG_Count", "50"},
          {"Num_Net", "7"},
          {"Num_Cycles", "40"},
          {"L_EEG", "300"},
          {"Step_L_EEG", "300"},
          {"L_EEGMax", "3000"},
          {"ShagOut", "300"},
          {"Epoch_LearnInv", "2000000"},
          {"Min_Err", "0,1"},
          {"StepEEG", "1"},
          {"MaxStepEEG", "20"},
          {"StartSample", "1000"},
          {"", ""},
          {"", ""},
      } {}

std::optional<std::size_t> TParamGrid::FindRow(std::string_view name) const {
    // Linear search by exact key; FindRow("") matches the first empty row.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].Key == name) return i;
    return std::nullopt;
}

std::string TParamGrid::GetParText(std::string_view name) const {
    const auto row = FindRow(name);
    // A missing key and an empty value both give "", so callers cannot tell them apart here.
    return row ? rows_[*row].Value : std::string();
}

// The reference points into rows_ and holds only while rows_ is not changed.
const std::string& TParamGrid::ValueOf(std::string_view name) const {
    const auto row = FindRow(name);
    if (!row) throw Error("Parameter " + QuotedKey(name) + " not found in the parameter grid");
    return rows_[*row].Value;
}

double TParamGrid::GetParNetD(std::string_view name) const {
    const std::string& text = ValueOf(name);
    // A setting is a finite number; "NAN" and "INF" are number texts but no setting.
    if (const auto value = ParseNumber(text); value && std::isfinite(*value)) return *value;
    throw Error("'" + text + "' is not a valid floating point value (parameter " + QuotedKey(name) +
                ")");
}

int TParamGrid::GetParNetI(std::string_view name) const {
    const std::string& text = ValueOf(name);
    const auto value = ParseInteger(text);
    // The range check keeps the cast from narrowing a wider parsed value; "3000000000" does not
    // convert.
    if (value && *value >= std::numeric_limits<int>::min() &&
        *value <= std::numeric_limits<int>::max())
        return static_cast<int>(*value);
    throw Error("'" + text + "' is not a valid integer value (parameter " + QuotedKey(name) + ")");
}

void TParamGrid::SetValue(std::size_t row, std::string value) {
    if (row >= rows_.size())
        throw Error("Parameter grid has no row " + std::to_string(row) + " (it has " +
                    std::to_string(rows_.size()) + ")");
    rows_[row].Value = std::move(value);
    // Listeners run after the value is stored and get the row index, even when the text is
    // unchanged.
    for (const TChangeListener& listener : listeners_)
        listener(row);
}

void TParamGrid::SetValue(std::string_view name, std::string value) {
    const auto row = FindRow(name);
    if (!row) throw Error("Parameter " + QuotedKey(name) + " not found in the parameter grid");
    // Delegates so the bounds check and listener calls happen in one place.
    SetValue(*row, std::move(value));
}

void TParamGrid::AddChangeListener(TChangeListener listener) {
    listeners_.push_back(std::move(listener));
}

std::vector<std::string> TParamGrid::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(rows_.size());
    for (const TParamRow& row : rows_)
        lines.push_back(row.Key.empty() && row.Value.empty() ? std::string()
                                                             : row.Key + "=" + row.Value);
    return lines;
}

}  // namespace vexa
