// The electrode sites of the extended 10-20 system: their names, the names Mitsar recordings
// give them, their positions on the scalp, and the two standard montages.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vexa {

// A position in the head frame, in millimetres: X to the right, Y to the front, Z upwards.
struct TVoxelCoord {
    float X = 0;
    float Y = 0;
    float Z = 0;
};

// The ordinal indexes every electrode table. Unq stands for a name that matches no site.
enum class TLeads : std::uint8_t {
    Fp1,
    Fpz,
    Fp2,
    Nz,
    SO1,
    SO2,
    IO1,
    IO2,
    AF9,
    AF7,
    AF5,
    AF3,
    AF1,
    AFz,
    AF2,
    AF4,
    AF6,
    AF8,
    AF10,
    F9,
    F7,
    F5,
    F3,
    F1,
    Fz,
    F2,
    F4,
    F6,
    F8,
    F10,
    FT9,
    FT7,
    FC5,
    FC3,
    FC1,
    FCz,
    FC2,
    FC4,
    FC6,
    FT8,
    FT10,
    T9,
    T7_T3,
    C5,
    C3,
    C1,
    Cz,
    C2,
    C4,
    C6,
    T8_T4,
    T10,
    TP9,
    TP7,
    CP5,
    CP3,
    CP1,
    CPz,
    CP2,
    CP4,
    CP6,
    TP8,
    TP10,
    P9,
    P7_T5,
    P5,
    P3,
    P1,
    Pz,
    P2,
    P4,
    P6,
    P8_T6,
    P10,
    PO9,
    PO7,
    PO5,
    PO3,
    PO1,
    POz,
    PO2,
    PO4,
    PO6,
    PO8,
    PO10,
    O1,
    Oz,
    O2,
    O9,
    O10,
    CB1,
    CB2,
    Iz,
    M1,
    M2,
    A1,
    A2,
    T1,
    T2,
    Unq,
};

inline constexpr int kLeadCount = 100;

using TArrayLeads = std::vector<TLeads>;

inline constexpr int Ord(TLeads lead) {
    return static_cast<int>(lead);
}

// Display names ("T7_T3" written so; "Unqnown" for Unq).
extern const std::array<std::string_view, kLeadCount> ElectrodeNames;
// Channel names as Mitsar recordings write them ("T3" for T7_T3 ...); empty for sites they never
// name.
extern const std::array<std::string_view, kLeadCount> ElectrodeNamesMitsar;
extern const std::array<TVoxelCoord, kLeadCount> ElectrodesCoord;

// Montage presets, in ascending ordinal order.
extern const std::array<TLeads, 19> Ch19_10_20System;
extern const std::array<TLeads, 31> Ch31_10_10System;

// Numerator of the lead-field value: ResistCoef / r^2 with r in metres, i.e. 1000 / r^2 in mm.
inline constexpr double ResistCoef = 0.001;

}  // namespace vexa
