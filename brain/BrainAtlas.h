// The compiled-in brain atlas: 2394 voxels on a 7 mm grid of the head frame, each labelled with a
// lobe, a structure, a Brodmann area and its cluster in three partitions, and the display names
// of the labels.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vexa {

// The three slice views of the brain picture.
enum class TPlane : std::uint8_t { plFrontal, plSagital, plHorizontal };

// NonLobes marks voxels that lie in no single lobe.
enum class TBrainLobes : std::uint8_t {
    NonLobes,
    FrontalLobe,
    LimbicLobe,
    OccipitalLobe,
    ParietalLobe,
    SubLobar,
    TemporalLobe,
};

enum class TBrainStructures : std::uint8_t {
    Angular_Gyrus,
    Anterior_Cingulate,
    Cingulate_Gyrus,
    Cuneus,
    Extra_Nuclear,
    Fusiform_Gyrus,
    Inferior_Frontal_Gyrus,
    Inferior_Occipital_Gyrus,
    Inferior_Parietal_Lobule,
    Inferior_Temporal_Gyrus,
    Insula,
    Lingual_Gyrus,
    Medial_Frontal_Gyrus,
    Middle_Frontal_Gyrus,
    Middle_Occipital_Gyrus,
    Middle_Temporal_Gyrus,
    Orbital_Gyrus,
    Paracentral_Lobule,
    Parahippocampal_Gyrus,
    Postcentral_Gyrus,
    Posterior_Cingulate,
    Precentral_Gyrus,
    Precuneus,
    Rectal_Gyrus,
    Subcallosal_Gyrus,
    Sub_Gyral,
    Superior_Frontal_Gyrus,
    Superior_Occipital_Gyrus,
    Superior_Parietal_Lobule,
    Superior_Temporal_Gyrus,
    Supramarginal_Gyrus,
    Transverse_Temporal_Gyrus,
    Uncus,
};

// Brodmann areas present in the atlas (there are no areas 12, 14, 15, 16 and 26).
enum class TBrodmanAreas : std::uint8_t {
    Amygdala,
    Hippocampus,
    Brodmann_area_1,
    Brodmann_area_2,
    Brodmann_area_3,
    Brodmann_area_4,
    Brodmann_area_5,
    Brodmann_area_6,
    Brodmann_area_7,
    Brodmann_area_8,
    Brodmann_area_9,
    Brodmann_area_10,
    Brodmann_area_11,
    Brodmann_area_13,
    Brodmann_area_17,
    Brodmann_area_18,
    Brodmann_area_19,
    Brodmann_area_20,
    Brodmann_area_21,
    Brodmann_area_22,
    Brodmann_area_23,
    Brodmann_area_24,
    Brodmann_area_25,
    Brodmann_area_27,
    Brodmann_area_28,
    Brodmann_area_29,
    Brodmann_area_30,
    Brodmann_area_31,
    Brodmann_area_32,
    Brodmann_area_33,
    Brodmann_area_34,
    Brodmann_area_35,
    Brodmann_area_36,
    Brodmann_area_37,
    Brodmann_area_38,
    Brodmann_area_39,
    Brodmann_area_40,
    Brodmann_area_41,
    Brodmann_area_42,
    Brodmann_area_43,
    Brodmann_area_44,
    Brodmann_area_45,
    Brodmann_area_46,
    Brodmann_area_47,
};

inline constexpr int kPlaneCount = 3;
inline constexpr int kLobeCount = 7;
inline constexpr int kStructureCount = 33;
inline constexpr int kBrodmanAreaCount = 44;

inline constexpr int Ord(TPlane plane) {
    return static_cast<int>(plane);
}
inline constexpr int Ord(TBrainLobes lobe) {
    return static_cast<int>(lobe);
}
inline constexpr int Ord(TBrainStructures structure) {
    return static_cast<int>(structure);
}
inline constexpr int Ord(TBrodmanAreas area) {
    return static_cast<int>(area);
}

// Display names: "Unnamed" for NonLobes, "Sub-lobar"; structures with blanks for underscores
// except "Extra-Nuclear" and "Sub-Gyral"; areas exactly as the members are named.
extern const std::array<std::string_view, kLobeCount> LobeNames;
extern const std::array<std::string_view, kStructureCount> StructureNames;
extern const std::array<std::string_view, kBrodmanAreaCount> BrodmanAreaNames;

// The entry of the matching name table; a value outside the enumeration raises vexa::Error.
std::string_view GetLobeText(TBrainLobes lobe);
std::string_view GetStructureText(TBrainStructures structure);
std::string_view GetBrodmanAreaText(TBrodmanAreas area);

// The atlas rows, sorted by Z, then Y, then X. Row i is voxel i of every brain map.
inline constexpr int kVoxelCount = 2394;
inline constexpr int kLastVoxel = kVoxelCount - 1;

// A voxel centre in whole millimetres of the head frame.
struct TGridCoord {
    std::int32_t X;
    std::int32_t Y;
    std::int32_t Z;
};

extern const std::array<TGridCoord, kVoxelCount> BrainCoord;
extern const std::array<TBrainLobes, kVoxelCount> BrainVoxelLobes;
extern const std::array<TBrainStructures, kVoxelCount> BrainVoxelStructures;
extern const std::array<TBrodmanAreas, kVoxelCount> BrainVoxelBAreas;
// Cluster numbers 1..N of three partitions of the atlas into N contiguous clusters.
extern const std::array<std::int32_t, kVoxelCount> BrainVoxelCluster30;
extern const std::array<std::int32_t, kVoxelCount> BrainVoxelCluster39;
extern const std::array<std::int32_t, kVoxelCount> BrainVoxelCluster55;

}  // namespace vexa
