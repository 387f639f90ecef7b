"""The three label vocabularies of the atlas, in the order of the program's enumerations, and the
translation of the source atlases' labels into them."""

LOBES = [
    "NonLobes",
    "FrontalLobe",
    "LimbicLobe",
    "OccipitalLobe",
    "ParietalLobe",
    "SubLobar",
    "TemporalLobe",
]

STRUCTURES = [
    "Angular_Gyrus",
    "Anterior_Cingulate",
    "Cingulate_Gyrus",
    "Cuneus",
    "Extra_Nuclear",
    "Fusiform_Gyrus",
    "Inferior_Frontal_Gyrus",
    "Inferior_Occipital_Gyrus",
    "Inferior_Parietal_Lobule",
    "Inferior_Temporal_Gyrus",
    "Insula",
    "Lingual_Gyrus",
    "Medial_Frontal_Gyrus",
    "Middle_Frontal_Gyrus",
    "Middle_Occipital_Gyrus",
    "Middle_Temporal_Gyrus",
    "Orbital_Gyrus",
    "Paracentral_Lobule",
    "Parahippocampal_Gyrus",
    "Postcentral_Gyrus",
    "Posterior_Cingulate",
    "Precentral_Gyrus",
    "Precuneus",
    "Rectal_Gyrus",
    "Subcallosal_Gyrus",
    "Sub_Gyral",
    "Superior_Frontal_Gyrus",
    "Superior_Occipital_Gyrus",
    "Superior_Parietal_Lobule",
    "Superior_Temporal_Gyrus",
    "Supramarginal_Gyrus",
    "Transverse_Temporal_Gyrus",
    "Uncus",
]

BRODMANN_NUMBERS = list(range(1, 12)) + [13] + list(range(17, 26)) + list(range(27, 48))
AREAS = ["Amygdala", "Hippocampus"] + [f"Brodmann_area_{n}" for n in BRODMANN_NUMBERS]

assert len(LOBES) == 7 and len(STRUCTURES) == 33 and len(AREAS) == 44


def area(n):
    return AREAS.index(f"Brodmann_area_{n}")


# AAL labels (aal.nii.txt numbering) of the cerebral cortex, the deep nuclei and the cerebellum.
AAL_DEEP = set(range(71, 79))  # caudate, putamen, pallidum, thalamus
AAL_CORTEX = set(range(1, 71)) | set(range(79, 91))

_AAL_PLAIN = {
    1: "Precentral_Gyrus",
    3: "Superior_Frontal_Gyrus",
    7: "Middle_Frontal_Gyrus",
    9: "Middle_Frontal_Gyrus",
    11: "Inferior_Frontal_Gyrus",
    13: "Inferior_Frontal_Gyrus",
    15: "Inferior_Frontal_Gyrus",
    19: "Medial_Frontal_Gyrus",  # the supplementary motor area is medial BA 6
    21: "Subcallosal_Gyrus",
    23: "Medial_Frontal_Gyrus",
    25: "Medial_Frontal_Gyrus",
    27: "Rectal_Gyrus",
    29: "Insula",
    31: "Anterior_Cingulate",
    33: "Cingulate_Gyrus",
    35: "Posterior_Cingulate",
    37: "Parahippocampal_Gyrus",  # the hippocampus lies in the parahippocampal gyrus
    41: "Uncus",  # the amygdala lies under the uncus
    45: "Cuneus",
    47: "Lingual_Gyrus",
    49: "Superior_Occipital_Gyrus",
    51: "Middle_Occipital_Gyrus",
    53: "Inferior_Occipital_Gyrus",
    55: "Fusiform_Gyrus",
    57: "Postcentral_Gyrus",
    59: "Superior_Parietal_Lobule",
    61: "Inferior_Parietal_Lobule",
    63: "Supramarginal_Gyrus",
    65: "Angular_Gyrus",
    67: "Precuneus",
    69: "Paracentral_Lobule",
    79: "Transverse_Temporal_Gyrus",
    81: "Superior_Temporal_Gyrus",
    83: "Superior_Temporal_Gyrus",  # temporal pole, superior part
    85: "Middle_Temporal_Gyrus",
    87: "Middle_Temporal_Gyrus",  # temporal pole, middle part
    89: "Inferior_Temporal_Gyrus",
}


def structure_of(aal, ba, x, y, z):
    """Structure of one millimetre sample (frame coordinates x, y, z) of a cortical AAL label."""
    base = aal - 1 + (aal % 2)  # left and right share one entry
    if base in (35, 43, 45, 47, 67) and ba in (23, 26, 29, 30):
        # Retrosplenial and ventral posterior cingulate cortex that AAL gives to the neighbouring
        # calcarine, cuneus, lingual and precuneus regions.
        return "Posterior_Cingulate"
    if base == 47 and y >= -52:
        return "Parahippocampal_Gyrus"  # the lingual gyrus runs forward into it
    if base == 5:  # superior frontal gyrus, orbital part: its lowest part is the orbital gyrus
        return "Orbital_Gyrus" if z < -15 else "Superior_Frontal_Gyrus"
    if base == 17:  # Rolandic operculum: split by the areas it holds, else by the central sulcus
        if ba in (41, 42):
            return "Transverse_Temporal_Gyrus"
        if ba == 22:
            return "Superior_Temporal_Gyrus"
        if ba in (4, 6, 44):
            return "Precentral_Gyrus"
        if ba in (1, 2, 3, 40, 43):
            return "Postcentral_Gyrus"
        return "Precentral_Gyrus" if y >= -12 else "Postcentral_Gyrus"
    if base == 39:  # parahippocampal gyrus: its anterior hook is the uncus
        return "Uncus" if y >= -15 else "Parahippocampal_Gyrus"
    if base == 43:  # calcarine banks: upper bank cuneus, lower bank lingual gyrus
        return "Cuneus" if z >= 10 + (y + 60) * (10 / 35) else "Lingual_Gyrus"
    return _AAL_PLAIN[base]


_LOBE_OF = {
    "Angular_Gyrus": "ParietalLobe",
    "Anterior_Cingulate": "LimbicLobe",
    "Cingulate_Gyrus": "LimbicLobe",
    "Cuneus": "OccipitalLobe",
    "Extra_Nuclear": "SubLobar",
    "Fusiform_Gyrus": "TemporalLobe",
    "Inferior_Frontal_Gyrus": "FrontalLobe",
    "Inferior_Occipital_Gyrus": "OccipitalLobe",
    "Inferior_Parietal_Lobule": "ParietalLobe",
    "Inferior_Temporal_Gyrus": "TemporalLobe",
    "Insula": "SubLobar",
    "Lingual_Gyrus": "OccipitalLobe",
    "Medial_Frontal_Gyrus": "FrontalLobe",
    "Middle_Frontal_Gyrus": "FrontalLobe",
    "Middle_Occipital_Gyrus": "OccipitalLobe",
    "Middle_Temporal_Gyrus": "TemporalLobe",
    "Orbital_Gyrus": "FrontalLobe",
    "Paracentral_Lobule": "FrontalLobe",
    "Parahippocampal_Gyrus": "LimbicLobe",
    "Postcentral_Gyrus": "ParietalLobe",
    "Posterior_Cingulate": "LimbicLobe",
    "Precentral_Gyrus": "FrontalLobe",
    "Precuneus": "ParietalLobe",
    "Rectal_Gyrus": "FrontalLobe",
    "Subcallosal_Gyrus": "FrontalLobe",
    "Superior_Frontal_Gyrus": "FrontalLobe",
    "Superior_Occipital_Gyrus": "OccipitalLobe",
    "Superior_Parietal_Lobule": "ParietalLobe",
    "Superior_Temporal_Gyrus": "TemporalLobe",
    "Supramarginal_Gyrus": "ParietalLobe",
    "Transverse_Temporal_Gyrus": "TemporalLobe",
    "Uncus": "LimbicLobe",
}


def lobe_of(structure, x, y, z):
    """Lobe of a sample of the given structure, with the splits the Talairach atlas makes."""
    if structure == "Paracentral_Lobule" and y < -27:
        return "ParietalLobe"
    if structure == "Fusiform_Gyrus" and y < -62:
        return "OccipitalLobe"
    if structure in ("Middle_Temporal_Gyrus", "Inferior_Temporal_Gyrus") and y < -72:
        return "OccipitalLobe"
    if structure == "Precuneus" and y < -78:
        return "OccipitalLobe"
    return _LOBE_OF[structure]


def area_of(aal, ba, x, y, z):
    """Area label (index into AREAS) of one sample, or None when the sample has none."""
    if aal in (41, 42):
        return AREAS.index("Amygdala")
    if aal in (37, 38):
        return AREAS.index("Hippocampus")
    if aal in (29, 30):
        return area(13)  # the insula is area 13 in the Talairach atlas
    if aal in (33, 34, 35, 36, 67, 68) and ba in (0, 23) and y < -15:
        # The Brodmann map leaves the dorsal posterior cingulate (area 31) unlabelled or folds it
        # into area 23; area 23 keeps the ventral part below the cingulate's mid-height.
        return area(31) if 25 <= z < 48 else area(23)
    if aal in (33, 34) and ba == 0 and y >= -15:
        return area(24)  # anterior mid-cingulate
    if ba == 26:
        return area(29)  # the ectosplenial strip borders areas 29 and 30
    if ba in BRODMANN_NUMBERS:
        return area(ba)
    return None  # unlabelled, or area 48 away from the insula
