"""Minimal reader for the gzip-compressed NIfTI-1 label volumes the atlas is built from."""

import gzip
import struct


class Volume:
    """A 3-D volume of unsigned bytes with its voxel-to-millimetre (sform) mapping."""

    def __init__(self, path):
        data = gzip.open(path).read()
        if len(data) < 352:
            raise ValueError(f"{path}: shorter than a NIfTI-1 header")
        (sizeof_hdr,) = struct.unpack("<i", data[0:4])
        if sizeof_hdr != 348 or data[344:348] not in (b"n+1\0", b"ni1\0"):
            raise ValueError(f"{path}: not a little-endian single-file NIfTI-1 volume")
        dim = struct.unpack("<8h", data[40:56])
        datatype, bitpix = struct.unpack("<hh", data[70:74])
        if dim[0] != 3 or datatype != 2 or bitpix != 8:
            raise ValueError(f"{path}: expected a 3-D volume of unsigned bytes")
        (vox_offset,) = struct.unpack("<f", data[108:112])
        (sform_code,) = struct.unpack("<h", data[254:256])
        srow = struct.unpack("<12f", data[280:328])
        if sform_code <= 0:
            raise ValueError(f"{path}: no sform mapping")
        # Only axis-aligned volumes are needed here.
        for r in range(3):
            for c in range(3):
                if r != c and srow[4 * r + c] != 0:
                    raise ValueError(f"{path}: oblique sform not supported")
        self.nx, self.ny, self.nz = dim[1], dim[2], dim[3]
        self.scale = (srow[0], srow[5], srow[10])
        self.offset = (srow[3], srow[7], srow[11])
        start = int(vox_offset)
        self.voxels = data[start : start + self.nx * self.ny * self.nz]
        if len(self.voxels) != self.nx * self.ny * self.nz:
            raise ValueError(f"{path}: truncated voxel data")

    def at_mm(self, x, y, z):
        """Value at the voxel nearest the millimetre point, 0 outside the volume."""
        i = round((x - self.offset[0]) / self.scale[0])
        j = round((y - self.offset[1]) / self.scale[1])
        k = round((z - self.offset[2]) / self.scale[2])
        if 0 <= i < self.nx and 0 <= j < self.ny and 0 <= k < self.nz:
            return self.voxels[i + self.nx * (j + self.ny * k)]
        return 0
