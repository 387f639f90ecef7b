// The ".eeg" recording file that goes with a ".exp" sample export.
#pragma once

#include <string>

namespace vexa {

// The export's name with the extension of its file name replaced by ".eeg" (appended when the
// name has none).
std::string EegNameFor(const std::string& expFile);

// EegNameFor, or, when no file has exactly that name, a file in the same folder whose name
// differs from it only in letter case ("rec.EEG" for "rec.exp"; the first in name order when
// there are several). The exact name when neither exists.
std::string FindEegFileFor(const std::string& expFile);

}  // namespace vexa
