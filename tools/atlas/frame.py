"""The program's head frame, its 7 mm voxel grid and the way back from it to MNI space."""

GRID_X = [-66 + 7 * i for i in range(20)]
GRID_Y = [-102 + 7 * j for j in range(25)]
GRID_Z = [-41 + 7 * k for k in range(17)]

# Brett's MNI-to-Talairach transform (upper matrix): x' = 0.99 x, y' = 0.9688 y + 0.046 z,
# z' = -0.0485 y + 0.9189 z. Below the commissures Brett compresses z further (0.839); the
# program's frame instead stretches the whole height evenly and sits lower: with the vertical
# scale and shift below, fitted to the rows the frame has on each level, the cortex fills the
# grid from Z = -41 to Z = 71 as the frame's atlas does. X and Y are Brett's.
Z_SCALE = 0.96
Z_SHIFT = -6.0


def frame_to_mni(x, y, z):
    """MNI millimetres of a point of the head frame."""
    zt = z - Z_SHIFT
    det = 0.9688 * Z_SCALE + 0.0460 * 0.0485
    ym = (Z_SCALE * y - 0.0460 * zt) / det
    zm = (0.0485 * y + 0.9688 * zt) / det
    return x / 0.99, ym, zm


def mni_to_frame(x, y, z):
    return 0.99 * x, 0.9688 * y + 0.0460 * z, -0.0485 * y + Z_SCALE * z + Z_SHIFT
