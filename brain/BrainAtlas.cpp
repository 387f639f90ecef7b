/*
 * Holds the display names of the atlas labels and looks each one up from its enumeration value.
 * Every table lists its names in the order of its enumeration, so a label's ordinal is its index.
 * Each lookup checks that index against the table's size first, and an out-of-range value raises
 * vexa::Error instead of reading past the end.
 */
#include "brain/BrainAtlas.h"

#include <string>

#include "numerics/Error.h"

namespace vexa {

// The order must match TBrainLobes. Inserting a member in only one of the two shifts every later
// name; entry 0 is what NonLobes shows.
const std::array<std::string_view, kLobeCount> LobeNames = {
    "Unnamed",       "Frontal Lobe", "Limbic Lobe",   "Occipital Lobe",
    "Parietal Lobe", "Sub-lobar",    "Temporal Lobe",
};

// The order must match TBrainStructures. Only "Extra-Nuclear" and "Sub-Gyral" keep a hyphen where
// the member has an underscore.
const std::array<std::string_view, kStructureCount> StructureNames = {
    "Angular Gyrus",
    "Anterior Cingulate",
    "Cingulate Gyrus",
    "Cuneus",
    "Extra-Nuclear",
    "Fusiform Gyrus",
    "Inferior Frontal Gyrus",
    "Inferior Occipital Gyrus",
    "Inferior Parietal Lobule",
    "Inferior Temporal Gyrus",
    "Insula",
    "Lingual Gyrus",
    "Medial Frontal Gyrus",
    "Middle Frontal Gyrus",
    "Middle Occipital Gyrus",
    "Middle Temporal Gyrus",
    "Orbital Gyrus",
    "Paracentral Lobule",
    "Parahippocampal Gyrus",
    "Postcentral Gyrus",
    "Posterior Cingulate",
    "Precentral Gyrus",
    "Precuneus",
    "Rectal Gyrus",
    "Subcallosal Gyrus",
    "Sub-Gyral",
    "Superior Frontal Gyrus",
    "Superior Occipital Gyrus",
    "Superior Parietal Lobule",
    "Superior Temporal Gyrus",
    "Supramarginal Gyrus",
    "Transverse Temporal Gyrus",
    "Uncus",
};

// Areas 12, 14, 15, 16 and 26 are absent, so an ordinal is not the area number. For example,
// Brodmann_area_13 has ordinal 13, but Brodmann_area_17 has ordinal 14.
const std::array<std::string_view, kBrodmanAreaCount> BrodmanAreaNames = {
    "Amygdala",         "Hippocampus",      "Brodmann_area_1",  "Brodmann_area_2",
    "Brodmann_area_3",  "Brodmann_area_4",  "Brodmann_area_5",  "Brodmann_area_6",
    "Brodmann_area_7",  "Brodmann_area_8",  "Brodmann_area_9",  "Brodmann_area_10",
    "Brodmann_area_11", "Brodmann_area_13", "Brodmann_area_17", "Brodmann_area_18",
    "Brodmann_area_19", "Brodmann_area_20", "Brodmann_area_21", "Brodmann_area_22",
    "Brodmann_area_23", "Brodmann_area_24", "Brodmann_area_25", "Brodmann_area_27",
    "Brodmann_area_28", "Brodmann_area_29", "Brodmann_area_30", "Brodmann_area_31",
    "Brodmann_area_32", "Brodmann_area_33", "Brodmann_area_34", "Brodmann_area_35",
    "Brodmann_area_36", "Brodmann_area_37", "Brodmann_area_38", "Brodmann_area_39",
    "Brodmann_area_40", "Brodmann_area_41", "Brodmann_area_42", "Brodmann_area_43",
    "Brodmann_area_44", "Brodmann_area_45", "Brodmann_area_46", "Brodmann_area_47",
};

namespace {

// A value cast from an integer outside the enumeration is refused instead of read past the table.
template <std::size_t N>
std::string_view NameAt(const std::array<std::string_view, N>& names, int ordinal,
                        const char* what) {
    // For example, a lobe cast from 7 fails here with "No lobe has the ordinal 7", since
    // kLobeCount is 7.
    if (ordinal < 0 || ordinal >= static_cast<int>(N))
        throw Error(std::string("No ") + what + " has the ordinal " + std::to_string(ordinal));
    return names[static_cast<std::size_t>(ordinal)];
}

}  // namespace

std::string_view GetLobeText(TBrainLobes lobe) {
    return NameAt(LobeNames, Ord(lobe), "lobe");
}

std::string_view GetStructureText(TBrainStructures structure) {
    return NameAt(StructureNames, Ord(structure), "brain structure");
}

std::string_view GetBrodmanAreaText(TBrodmanAreas area) {
    return NameAt(BrodmanAreaNames, Ord(area), "Brodmann area");
}

}  // namespace vexa
