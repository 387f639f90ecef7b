"""What each 7 mm grid cell of the frame holds in the source atlases, from its 343 millimetre
samples."""

import collections

import frame
import vocabulary as vocab


class Cell:
    """Tallies of one grid cell: tissue counts and label votes (each vote weighted by nearness to
    the cell's centre, so that a tie goes to the label at the centre)."""

    __slots__ = ("pos", "cortex", "grey", "deep", "white", "labels", "areas")

    def __init__(self, pos):
        self.pos = pos
        self.cortex = 0  # samples in a cortical AAL region (which fill the white matter too)
        self.grey = 0  # cortical samples of grey-matter brightness
        self.deep = 0  # samples in the deep nuclei
        self.white = 0  # samples of white-matter brightness anywhere in the brain
        self.labels = collections.Counter()  # (structure, lobe) votes
        self.areas = collections.Counter()  # votes by index into vocabulary.AREAS


# Brightness classes of the skull-stripped T1 template (ch2bet): its histogram over the cortical
# regions has a grey-matter peak near 85 and a white-matter peak near 110, with the trough at
# about 98; below 45 lies cerebrospinal fluid.
GREY_FROM = 45
WHITE_FROM = 98

OFFSETS = [(dx, dy, dz) for dx in range(-3, 4) for dy in range(-3, 4) for dz in range(-3, 4)]


def _weight(dx, dy, dz):
    return 1.0 + 0.01 * (27 - (dx * dx + dy * dy + dz * dz)) / 27


def sample_cell(pos, aal, ba, t1):
    cell = Cell(pos)
    x0, y0, z0 = pos
    for dx, dy, dz in OFFSETS:
        x, y, z = x0 + dx, y0 + dy, z0 + dz
        m = frame.frame_to_mni(x, y, z)
        a = aal.at_mm(*m)
        b = ba.at_mm(*m)
        t = t1.at_mm(*m)
        w = _weight(dx, dy, dz)
        if t >= WHITE_FROM:
            cell.white += 1
        elif a in vocab.AAL_CORTEX and t >= GREY_FROM:
            cell.grey += 1
        if a in vocab.AAL_CORTEX:
            cell.cortex += 1
            s = vocab.structure_of(a, b, x, y, z)
            cell.labels[(s, vocab.lobe_of(s, x, y, z))] += w
        elif a in vocab.AAL_DEEP and t < WHITE_FROM:
            cell.deep += 1
        if a in vocab.AAL_CORTEX or a in vocab.AAL_DEEP or (a == 0 and b != 0):
            area = vocab.area_of(a, b, x, y, z)
            if area is not None:
                cell.areas[area] += w
    return cell


def sample_grid(aal, ba, t1):
    cells = {}
    for z in frame.GRID_Z:
        for y in frame.GRID_Y:
            for x in frame.GRID_X:
                cells[(x, y, z)] = sample_cell((x, y, z), aal, ba, t1)
    return cells
