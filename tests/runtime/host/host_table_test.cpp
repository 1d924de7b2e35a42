#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "runtime/host/host_functions.h"
#include "runtime/host/module_loader.h"
#include "tests/runtime/host/host_fixture.h"

namespace {

using Failures = const char* (*)();

TEST_F(HostFixture, EveryHostCasePassesThroughTheTableFromAModule) {
    UseCaseScene();
    const uint64_t twinId = scene[1].meshId;
    KXAPI_Module module;
    ASSERT_TRUE(module.Load(TestModule("host_cases"), &table));
    void* self = dlopen(TestModule("host_cases").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(self, nullptr);
    const auto failures = reinterpret_cast<Failures>(dlsym(self, "kxtest_failures"));
    ASSERT_NE(failures, nullptr);
    EXPECT_STREQ(failures(), "");
    dlclose(self);

    // What the module cannot see: the second copy of Twin stayed, the erase kept the order,
    // the new object is last, the material and the cursor flag changed.
    ASSERT_EQ(scene.size(), 6u);
    EXPECT_EQ(scene[1].position, (float3{4, 5, 6}));
    EXPECT_EQ(scene[2].meshId, twinId);
    EXPECT_EQ(scene[2].position, (float3{8, 8, 8}));
    EXPECT_EQ(scene[3].name, "Renamed");
    EXPECT_EQ(scene[4].name, "Mat");
    EXPECT_EQ(scene[4].MatAssignments.at(0), 1);
    EXPECT_EQ(scene[4].MatAssignments.at(-1), 0);
    EXPECT_EQ(scene[5].type, 42);
    EXPECT_TRUE(context.cursorLocked);
}

TEST_F(HostFixture, TableLayoutSeenByTheHost) {
    EXPECT_EQ(table.version, 3u);
    EXPECT_EQ(table.size, 368u);
    EXPECT_EQ(table.context, &context);
    const auto* slots = reinterpret_cast<void* const*>(reinterpret_cast<const char*>(&table) + 16);
    for (size_t offset = 16; offset < 368; offset += 8) {
        const bool empty = offset == 32 || offset == 256 || offset == 296 || offset == 304;
        // OpenLevel needs a level loader, which this context has not.
        const bool conditional = offset == 288;
        const void* slot = slots[(offset - 16) / 8];
        if (empty || conditional)
            EXPECT_EQ(slot, nullptr) << "offset " << offset;
        else
            EXPECT_NE(slot, nullptr) << "offset " << offset;
    }
}

TEST_F(HostFixture, LevelNameIsCutTo255BytesAndTerminated) {
    levelName = std::string(300, 'L');
    char out[256];
    std::memset(out, 'x', sizeof out);
    ASSERT_TRUE(table.GetLevelName(table.context, out));
    EXPECT_EQ(std::string(out), std::string(255, 'L'));
    levelName.clear();
    EXPECT_FALSE(table.GetLevelName(table.context, out));
}

TEST_F(HostFixture, MousePositionNeedsInputFocus) {
    double pos[2] = {-1, -1};
    glfwHideWindow(window);
    glfwPollEvents();
    EXPECT_FALSE(table.GetMousePos(table.context, pos));
    EXPECT_EQ(pos[0], -1);
}

TEST_F(HostFixture, SwitchCursorNeedsAWindow) {
    context.window = nullptr;
    EXPECT_FALSE(table.SwitchCursor(table.context, true));
    EXPECT_FALSE(context.cursorLocked);
    EXPECT_FALSE(table.IsKeyDown(table.context, GLFW_KEY_A));
}

TEST_F(HostFixture, LookupsFollowDestroyCreateAndRename) {
    // Destroying one object and creating another keeps the scene size: the lookups must not
    // answer from what they knew before.
    scene = {MakeShape("A", {1, 0, 0}), MakeShape("B", {2, 0, 0})};
    const uint64_t a = table.FindObject(table.context, "A");
    const uint64_t b = table.FindObject(table.context, "B");
    ASSERT_TRUE(table.DestroyActor(table.context, a));
    ASSERT_TRUE(table.CreateActor(table.context, 5));
    EXPECT_EQ(table.FindObject(table.context, "A"), KXAPI_INVALID_ID);
    float p[3];
    EXPECT_FALSE(table.GetPosition(table.context, a, p));
    ASSERT_TRUE(table.GetPosition(table.context, b, p));
    EXPECT_EQ(p[0], 2);
    const uint64_t created = table.FindObject(table.context, "");
    ASSERT_NE(created, KXAPI_INVALID_ID);
    ASSERT_TRUE(table.SetName(table.context, "A", &created));
    EXPECT_EQ(table.FindObject(table.context, "A"), created);
    // The host's scene may also change outside the table (a level read): lookups follow.
    scene.insert(scene.begin(), MakeShape("A", {9, 0, 0}));
    EXPECT_EQ(table.FindObject(table.context, "A"), scene[0].meshId);
}

// Names cross the boundary whole, whatever their length.
TEST_F(HostFixture, NamesOfAnyLength) {
    for (size_t length : {1u, 255u, 256u, 4096u, 100000u}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'n'), other(length, 'o');
        scene = {MakeShape(name, {1, 0, 0}), MakeShape(name + "x", {2, 0, 0})};
        const uint64_t id = table.FindObject(table.context, name.c_str());
        EXPECT_EQ(id, scene[0].meshId);
        EXPECT_EQ(table.FindObject(table.context, (name + "x").c_str()), scene[1].meshId);
        ASSERT_TRUE(table.SetName(table.context, other.c_str(), &id));
        EXPECT_EQ(scene[0].name, other);
        EXPECT_EQ(table.FindObject(table.context, other.c_str()), id);
        EXPECT_EQ(table.FindObject(table.context, name.c_str()), KXAPI_INVALID_ID);
        char out[256];
        ASSERT_TRUE(table.GetActorName(table.context, id, out));  // the read stays cut to 255 bytes
        EXPECT_EQ(std::string(out), other.substr(0, 255));
    }
}

TEST_F(HostFixture, LogWritesEveryMessageWhole) {
    const std::string message(100 * 1024, 'm');
    testing::internal::CaptureStdout();
    table.Log(table.context, message.c_str());
    table.Log(table.context, std::string(65536, 'k').c_str());
    table.Log(nullptr, "");
    std::fflush(stdout);
    const std::string written = testing::internal::GetCapturedStdout();
    EXPECT_EQ(written, "[KXAPI] " + message + "\n[KXAPI] " + std::string(65536, 'k') + "\n[KXAPI] \n");
}

// A top-down camera is accepted and gives a finite view; the up vector stays.
TEST_F(HostFixture, CameraLookingStraightDown) {
    const float position[3] = {0, 10, 0};
    for (const float3 forward : {float3{0, -1, 0}, float3{0, 3, 0}}) {
        ASSERT_TRUE(table.SetCameraState(table.context, position, &forward.x));
        EXPECT_EQ(camera.forward, forward / length(forward));
        EXPECT_EQ(camera.up, (float3{0, 1, 0}));
        const float4x4 view = camera::View(camera);
        for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(view.data()[i]));
    }
}

}  // namespace
