// Tables the window writes into the log, from where Save Text can store them: smoothed EEG
// vectors of the opened recordings, the model's predicted electrode potentials, the voxel-to-voxel
// distances and the lead field. Lines are ';'-separated, numbers in the user's decimal separator.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "numerics/Types.h"
#include "runs/RunPreconditions.h"

namespace vexa {

class TBrainMap;
class TEEGBinArray;
class TEEGLeadList;
class TLeadsMap;
class TLogSink;
class TParamGrid;
class TVEXAMap;

// Called after each line of a listing (after each batch of lines of the distance matrix), so the
// window can show what is written so far and stay responsive; true ends the listing there (a
// stop request).
using TBetweenLines = std::function<bool()>;

// ---- GetEEG
// The name of every used lead, each followed by ";" (empty when no lead is used).
std::string EEGHeaderLine(const TEEGLeadList& leads);
// Row `row` of the listing reads this sample: row x step + startSample, worked out in 64 bits
// as the learning run does, so large grid values never wrap round to another sample.
std::int64_t EEGListingSample(int row, int step, int startSample);
// The first and last row of the recordings the listing reads, smoothing windows included; none
// without rows.
std::optional<TRowSpan> EEGListingRows(int startSample, int step, int rows);
// The header line, then (grid StartSample, StepEEG, L_EEG read after it) L_EEG lines of the
// smoothed vectors at the rows' samples with half-window StepEEG div 2. Refused, with nothing
// written and no smoothing window made, when the listing would read a row before the first row
// of the recordings or past their last; a grid value that does not convert ends it after the
// header line.
void WriteEEGVectors(TEEGBinArray& eeg, const TParamGrid& params, TLogSink& log,
                     const TBetweenLines& between = {});

// ---- Predicted potentials
// A potential as the listing shows it: fixed with two decimals and at most 7 significant
// digits (123456,789 is 123456,80), in exponent form from 8 integer digits on (1,234568E8).
std::string PotentialText(double value, char separator);
std::string PotentialText(double value);
// ";" and the output value of each lead, in list order; nothing after the last.
std::string PotentialsLine(const TLeadsMap& leads);

// ---- Distance matrix
// Every entry in the general format followed by ";".
std::string MatrixRowLine(const TArray1D& row);
// One line per voxel: its distances to every voxel, in voxel order. The rows are worked out and
// added kDistanceBatchRows at a time (some 600 kB of text), each batch followed by `between`.
inline constexpr int kDistanceBatchRows = 16;
void WriteDistanceMatrix(const TBrainMap& map, TLogSink& log, const TBetweenLines& between = {});

// ---- Lead field
// "For Cluster matrix"; "X;Y;Z" and ";name" per lead; per voxel its X, Y, Z with two decimals
// and ";" with its lead-field value towards each lead's site; "Resists matrix"; then one line per
// centre of the model's lead field (centre by electrode), each entry followed by ";". A failure
// ends it with the lines before it written.
void WriteLeadField(const TVEXAMap& model, TLogSink& log, const TBetweenLines& between = {});

}  // namespace vexa
