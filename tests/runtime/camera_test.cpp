#include "runtime/camera.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(CameraProjection, MatchesTheDepthZeroToOnePerspective) {
    const float4x4 p = camera::Projection(60.0f, 1280, 720);
    const float tanHalf = std::tan(60.0f * 3.1415927f / 180.0f * 0.5f);
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) {
            float expected = 0;
            if (r == 0 && col == 0) expected = (1.0f / tanHalf) / (1280.0f / 720.0f);
            if (r == 1 && col == 1) expected = 1.0f / tanHalf;
            if (r == 2 && col == 2) expected = 1.001001f;
            if (r == 2 && col == 3) expected = 1.0f;
            if (r == 3 && col == 2) expected = -0.1001001f;
            EXPECT_FLOAT_EQ(p.m[r][col], expected) << r << "," << col;
        }
}

TEST(CameraProjection, MapsNearToZeroAndFarToOne) {
    const float4x4 p = camera::Projection(45.0f, 800, 600);
    for (const auto& [z, depth] : {std::pair{0.1f, 0.0f}, std::pair{100.0f, 1.0f}}) {
        const float4 clip = float4{0, 0, z, 1} * p;
        EXPECT_NEAR(clip.z / clip.w, depth, 1e-5f) << z;
    }
}

TEST(CameraView, LooksAlongForwardFromPosition) {
    CameraState cam;
    cam.position = {1, 2, 3};
    cam.forward = {0, 0, 2};  // not unit length
    const float4x4 v = camera::View(cam);
    // A point one unit ahead of the camera lands on the view's +z axis.
    const float3 ahead = TransformPoint(float3{1, 2, 4}, v);
    EXPECT_NEAR(ahead.x, 0, 1e-6f);
    EXPECT_NEAR(ahead.y, 0, 1e-6f);
    EXPECT_NEAR(ahead.z, 1, 1e-6f);
    // Left-handed: +x of the world is to the right when looking along +z.
    const float3 right = TransformPoint(float3{2, 2, 3}, v);
    EXPECT_NEAR(right.x, 1, 1e-6f);
    const float3 up = TransformPoint(float3{1, 3, 3}, v);
    EXPECT_NEAR(up.y, 1, 1e-6f);
}

// Looking along the up vector, either way, still gives a valid view: an orthonormal basis
// whose depth axis is forward.
TEST(CameraView, ForwardAlongTheUpVector) {
    for (const float3 forward : {float3{0, -1, 0}, float3{0, 5, 0}, float3{0, -1, 1e-9f}}) {
        CameraState cam;
        cam.position = {0, 10, 0};
        cam.forward = forward;
        const float4x4 v = camera::View(cam);
        for (int i = 0; i < 16; ++i) ASSERT_TRUE(std::isfinite(v.data()[i]));
        const float3 ahead = TransformPoint(cam.position + forward / length(forward), v);
        EXPECT_NEAR(ahead.x, 0, 1e-5f);
        EXPECT_NEAR(ahead.y, 0, 1e-5f);
        EXPECT_NEAR(ahead.z, 1, 1e-5f);
        const float3 side = TransformPoint(cam.position + float3{1, 0, 0}, v);
        EXPECT_NEAR(std::fabs(side.x) + std::fabs(side.y), 1, 1e-5f);  // in the image plane, unit length
        EXPECT_NEAR(side.z, 0, 1e-5f);
    }
    // Straight down, screen-up points along +Z.
    CameraState down;
    down.forward = {0, -1, 0};
    const float3 north = TransformPoint(float3{0, 0, 1}, camera::View(down));
    EXPECT_NEAR(north.y, 1, 1e-6f);
}
