// Shared checks of the mesh-import tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scene/scene.h"
#include "tests/harness/own_folder.h"

// A shape with something in every field an import writes, to see that a failed import leaves it.
inline shapeProp SentinelShape() {
    shapeProp s;
    s.name = "keep";
    s.type = 3;
    s.vert = {{9, 8, 7, 1}};
    s.indices = {0, 0, 0};
    s.UV = {{0.5f, 0.25f}};
    s.VColors = {{0.1f, 0.2f, 0.3f}};
    s.MatZones[5] = {{9, 8, 7}};
    s.MatAssignments[-1] = 2;
    s.nodes.resize(1);
    s.nodes[0].name = "old";
    s.bones.resize(1);
    s.animations.resize(1);
    s.activeSceneIndex = 4;
    return s;
}

inline void ExpectSentinel(const shapeProp& s) {
    const shapeProp want = SentinelShape();
    EXPECT_EQ(s.name, want.name);
    EXPECT_EQ(s.type, want.type);
    EXPECT_EQ(s.vert, want.vert);
    EXPECT_EQ(s.indices, want.indices);
    EXPECT_EQ(s.UV, want.UV);
    EXPECT_EQ(s.VColors, want.VColors);
    EXPECT_EQ(s.MatZones, want.MatZones);
    EXPECT_EQ(s.MatAssignments, want.MatAssignments);
    ASSERT_EQ(s.nodes.size(), 1u);
    EXPECT_EQ(s.nodes[0].name, "old");
    EXPECT_EQ(s.bones.size(), 1u);
    EXPECT_EQ(s.animations.size(), 1u);
    EXPECT_EQ(s.activeSceneIndex, 4);
}

// A test whose files go into a folder of its own.
class ImportFolder : public testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    OwnFolder own;
    std::filesystem::path dir = own.path();
};
