/*
 * Checks the row-vector matrix convention, inversion and normalization, comparing exactly where
 * the results are small whole numbers and with a tolerance where rotation or division rounds.
 */
#include <gtest/gtest.h>

#include "core/scene/math.h"

TEST(Math, RowVectorsPutTranslationInTheLastRow) {
    const float4x4 t = float4x4::Translation(1, 2, 3);
    EXPECT_EQ(TransformPoint({0, 0, 0}, t), float3(1, 2, 3));
    EXPECT_EQ(TransformDirection({1, 0, 0}, t), float3(1, 0, 0));
    // Scale, then translate: row vectors compose left to right.
    const float4x4 st = float4x4::Scale(2, 2, 2) * t;
    // The point is doubled to (2, 2, 2) and then moved by (1, 2, 3); translating first would give
    // (4, 6, 8).
    EXPECT_EQ(TransformPoint({1, 1, 1}, st), float3(3, 4, 5));
}

TEST(Math, RotationYTurnsXTowardsMinusZ) {
    const float3 r = TransformDirection({1, 0, 0}, float4x4::RotationY(DegToRad(90)));
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_NEAR(r.z, -1, 1e-6);
}

TEST(Math, InverseOfTransform) {
    const float4x4 m = float4x4::Scale(2, 3, 4) * float4x4::RotationZ(0.7f) * float4x4::Translation(5, -1, 2);
    const float4x4 p = m * m.Inverse();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(p.m[r][c], r == c ? 1 : 0, 1e-5);
    EXPECT_EQ(float4x4::Scale(0, 1, 1).Inverse(), float4x4());  // singular gives zero
}

TEST(Math, NormalizeZeroStaysFinite) {
    EXPECT_EQ(normalize(float3{}), float3{});
    EXPECT_NEAR(length(normalize({3, 4, 0})), 1, 1e-6);
}
