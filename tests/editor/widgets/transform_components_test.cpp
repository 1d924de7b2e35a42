/*
 * Checks the conversion between a model matrix and its translation, Euler rotation in degrees and
 * scale. Expected multiplies out the reference matrix from its written factors; the recompose
 * function and the gizmo's matrix are compared with it, and the decompose function takes it as
 * input. Where the angles are unique the components themselves must come back, elsewhere only the
 * matrix rebuilt from them. The remaining tests cover flattened axes and non-finite elements.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/scene/scene.h"
#include "editor/gizmo.h"
#include "editor/widgets/transform_components.h"

namespace {

using widgets::DecomposeMatrixToComponents;
using widgets::RecomposeMatrixFromComponents;

// The tolerance is absolute and applies to each element. EXPECT rather than ASSERT lets one run
// report every element that differs.
void ExpectNear(const float4x4& a, const float4x4& b, float tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[r][c], b[r][c], tolerance) << "element " << r << "," << c;
}

void ExpectNear(const float3& a, const float3& b, float tolerance) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

// The model matrix built from its factors as written out: S, Rx, Ry, Rz, T (row vectors).
float4x4 Expected(float3 t, float3 rDeg, float3 s) {
    // Degrees to radians: 30 becomes about 0.5236.
    const float k = 0.017453292f;
    const float cx = std::cos(rDeg.x * k), sx = std::sin(rDeg.x * k);
    const float cy = std::cos(rDeg.y * k), sy = std::sin(rDeg.y * k);
    const float cz = std::cos(rDeg.z * k), sz = std::sin(rDeg.z * k);
    const float4x4 S{s.x, 0, 0, 0, 0, s.y, 0, 0, 0, 0, s.z, 0, 0, 0, 0, 1};
    // Signs follow the row vector convention: at 90 degrees (0, 1, 0) * Rx picks the second row
    // and gives (0, 0, 1).
    const float4x4 Rx{1, 0, 0, 0, 0, cx, sx, 0, 0, -sx, cx, 0, 0, 0, 0, 1};
    const float4x4 Ry{cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1};
    const float4x4 Rz{cz, sz, 0, 0, -sz, cz, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float4x4 T{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t.x, t.y, t.z, 1};
    // A row vector meets the factors from left to right, so a point is scaled first and moved
    // last, and the translation is neither scaled nor turned.
    return S * Rx * Ry * Rz * T;
}

struct Case {
    const char* name;
    float3 translation, rotation, scale;
};

// Each y angle lies strictly within 90 degrees, x and z lie within 180, and the scales are
// positive. That makes the components unique, which DecomposeGivesTheComponentsBack relies on; a
// case outside these ranges belongs in one of the tests further down.
const Case kCases[] = {
    {"identity", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {"translation", {3, -2.5f, 7.25f}, {0, 0, 0}, {1, 1, 1}},
    {"about x", {0, 0, 0}, {30, 0, 0}, {1, 1, 1}},
    {"about x, negative", {0, 0, 0}, {-120, 0, 0}, {1, 1, 1}},
    {"about y", {0, 0, 0}, {0, 45, 0}, {1, 1, 1}},
    {"about y, negative", {0, 0, 0}, {0, -80, 0}, {1, 1, 1}},
    {"about z", {0, 0, 0}, {0, 0, 60}, {1, 1, 1}},
    {"about z, half turn", {0, 0, 0}, {0, 0, 179}, {1, 1, 1}},
    {"non-uniform scale", {0, 0, 0}, {0, 0, 0}, {2, 0.5f, 3}},
    {"all together", {1, 2, 3}, {10, 20, 30}, {0.5f, 4, 1.5f}},
    {"large angles", {-4, 0.5f, 9}, {-150, 70, 100}, {1.25f, 1.25f, 0.2f}},
};

TEST(TransformComponents, RecomposeIsTheShapeTransform) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ExpectNear(RecomposeMatrixFromComponents(c.translation, c.rotation, c.scale),
                   Expected(c.translation, c.rotation, c.scale), 1e-6f);
        shapeProp shape;
        shape.position = c.translation;
        shape.rotation = c.rotation;
        shape.scale = c.scale;
        // Both builders are held to the same reference, so the widget and the gizmo cannot drift
        // apart unnoticed.
        ExpectNear(Gizmo::makeModelMatrix(shape), Expected(c.translation, c.rotation, c.scale), 1e-6f);
    }
}

TEST(TransformComponents, DecomposeGivesTheComponentsBack) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        float3 t, r, s;
        ASSERT_TRUE(DecomposeMatrixToComponents(Expected(c.translation, c.rotation, c.scale), t, r, s));
        ExpectNear(t, c.translation, 1e-5f);
        ExpectNear(r, c.rotation, 1e-3f);  // degrees
        ExpectNear(s, c.scale, 1e-5f);
        ExpectNear(RecomposeMatrixFromComponents(t, r, s), Expected(c.translation, c.rotation, c.scale), 1e-5f);
    }
}

// Matrices whose Euler angles are not unique: only the transform has to come back.
TEST(TransformComponents, AmbiguousRotationsRecomposeTheSameMatrix) {
    // With y at 90 the x and z turns share one axis and only z - x counts: 25 and 40 give the same
    // matrix as 0 and 15. A y of 120 equals the angles (180, 60, 180). A mirror can move to
    // another axis when a half turn is added.
    const Case cases[] = {
        {"quarter turn about y", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}},
        {"quarter turn about y with x and z", {1, 1, 1}, {25, 90, 40}, {2, 2, 2}},
        {"negative quarter turn about y", {0, 0, 0}, {15, -90, -35}, {1, 3, 1}},
        {"y past a quarter turn", {0, 0, 0}, {0, 120, 0}, {1, 1, 1}},
        {"mirrored", {0, 0, 0}, {10, 20, 30}, {-1, 2, 1}},
        {"mirrored in z", {5, 0, 0}, {0, 0, 45}, {1, 1, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float4x4 m = Expected(c.translation, c.rotation, c.scale);
        float3 t, r, s;
        ASSERT_TRUE(DecomposeMatrixToComponents(m, t, r, s));
        ExpectNear(RecomposeMatrixFromComponents(t, r, s), m, 1e-5f);
    }
}

TEST(TransformComponents, ZeroScaleGivesFiniteComponentsThatRecompose) {
    // A zero scale turns a matrix row into zeros, so its direction cannot be found by dividing by
    // its length. With two or three axes flattened the rotation is no longer determined, so the
    // loop checks the angles only for being finite.
    const Case cases[] = {
        {"x flattened", {1, 2, 3}, {20, 30, 40}, {0, 1, 2}},
        {"y flattened", {0, 0, 0}, {0, 0, 30}, {1, 0, 1}},
        {"z flattened", {0, 0, 0}, {-45, 10, 0}, {2, 2, 0}},
        {"two axes flattened", {0, 0, 0}, {20, 30, 40}, {0, 3, 0}},
        {"all flattened", {4, 5, 6}, {20, 30, 40}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float4x4 m = Expected(c.translation, c.rotation, c.scale);
        float3 t, r, s;
        ASSERT_TRUE(DecomposeMatrixToComponents(m, t, r, s));
        EXPECT_TRUE(isfinite(t) && isfinite(r) && isfinite(s)) << r.x << " " << r.y << " " << r.z;
        ExpectNear(t, c.translation, 1e-5f);
        ExpectNear(s, c.scale, 1e-5f);
        ExpectNear(RecomposeMatrixFromComponents(t, r, s), m, 1e-5f);
    }
    // With one axis flattened the other two still fix the rotation.
    float3 t, r, s;
    ASSERT_TRUE(DecomposeMatrixToComponents(Expected({1, 2, 3}, {20, 30, 40}, {0, 1, 2}), t, r, s));
    ExpectNear(r, {20, 30, 40}, 1e-3f);
}

TEST(TransformComponents, NonFiniteMatrixWritesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf}) {
        // Elements 0, 5 and 10 lie on the diagonal whether storage goes by rows or columns; 13
        // lies off it.
        for (int element : {0, 5, 10, 13}) {
            float4x4 m = float4x4::Identity();
            m.data()[element] = bad;
            // Distinct start values show that a refusal leaves each output untouched, hence the
            // exact comparisons.
            float3 t{7, 7, 7}, r{8, 8, 8}, s{9, 9, 9};
            EXPECT_FALSE(DecomposeMatrixToComponents(m, t, r, s)) << element;
            EXPECT_EQ(t, float3(7, 7, 7));
            EXPECT_EQ(r, float3(8, 8, 8));
            EXPECT_EQ(s, float3(9, 9, 9));
        }
    }
}

}  // namespace
