// Lead fields for tests: electrode sites of the 10-20 montage against voxels spread over the
// atlas, and the small matrix arithmetic the checks need.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "brain/BrainAtlas.h"
#include "brain/Electrodes.h"
#include "brain/Voxel.h"
#include "numerics/Types.h"

namespace vexa::test {

// [electrode][centre]: electrode e is the e-th site of the 19-channel montage (cycling), centre
// c a voxel taken at an even spacing through the atlas.
inline TArray2D LeadField(int channels, int centres) {
    TArray2D r(static_cast<std::size_t>(channels), TArray1D(static_cast<std::size_t>(centres)));
    for (int c = 0; c < centres; ++c) {
        const TVoxel voxel(c * (kVoxelCount / centres));
        for (int e = 0; e < channels; ++e)
            r[static_cast<std::size_t>(e)][static_cast<std::size_t>(c)] =
                voxel.Resist(ElectrodesCoord[Ord(
                    Ch19_10_20System[static_cast<std::size_t>(e) % Ch19_10_20System.size()])]);
    }
    return r;
}

inline TArray2D Multiply(const TArray2D& a, const TArray2D& b) {
    const std::size_t n = a.size(), inner = b.size(), m = b.empty() ? 0 : b[0].size();
    TArray2D p(n, TArray1D(m, 0.0));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < inner; ++k)
            for (std::size_t j = 0; j < m; ++j)
                p[i][j] += a[i][k] * b[k][j];
    return p;
}

inline TArray1D Multiply(const TArray2D& a, const TArray1D& x) {
    TArray1D y(a.size(), 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t k = 0; k < x.size(); ++k)
            y[i] += a[i][k] * x[k];
    return y;
}

inline TArray2D Transpose(const TArray2D& a) {
    const std::size_t n = a.size(), m = a.empty() ? 0 : a[0].size();
    TArray2D t(m, TArray1D(n));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < m; ++j)
            t[j][i] = a[i][j];
    return t;
}

inline double MaxAbs(const TArray2D& a) {
    double m = 0;
    for (const TArray1D& row : a)
        for (const double v : row)
            m = std::max(m, std::fabs(v));
    return m;
}

inline double MaxAbsDiff(const TArray2D& a, const TArray2D& b) {
    double m = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a[i].size(); ++j)
            m = std::max(m, std::fabs(a[i][j] - b[i][j]));
    return m;
}

}  // namespace vexa::test
