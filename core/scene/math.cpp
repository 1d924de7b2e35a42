/*
 * Computes the determinant and the inverse of a 4x4 matrix from signed 3x3 minors; Inverse divides
 * by what Determinant returns.
 */
#include "core/scene/math.h"

namespace {
// Determinant of the 3x3 minor that leaves out row r and column c.
float Minor(const float4x4& a, int r, int c) {
    float s[3][3];
    for (int i = 0, si = 0; i < 4; ++i) {
        if (i == r) continue;
        for (int j = 0, sj = 0; j < 4; ++j) {
            if (j == c) continue;
            s[si][sj++] = a.m[i][j];
        }
        ++si;
    }
    return s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) -
           s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
           s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
}
}  // namespace

float float4x4::Determinant() const {
    float d = 0;
    for (int c = 0; c < 4; ++c) d += ((c & 1) ? -1.0f : 1.0f) * m[0][c] * Minor(*this, 0, c);
    return d;
}

float4x4 float4x4::Inverse() const {
    const float det = Determinant();
    float4x4 r;
    // An infinite or NaN determinant gives the zero matrix too.
    if (det == 0 || !std::isfinite(det)) return r;
    // The cofactor of row i, column j lands at row j, column i: the inverse needs the transposed
    // cofactors, so swapping these indices back would break it.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[j][i] = (((i + j) & 1) ? -1.0f : 1.0f) * Minor(*this, i, j) / det;
    return r;
}
