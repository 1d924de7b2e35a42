// A host context on a small scene and a hidden GLFW window, as the player builds it.
#pragma once

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/camera.h"
#include "runtime/host/host_context.h"
#include "runtime/host/host_table.h"
#include "tests/harness/display_check.h"

inline shapeProp MakeShape(std::string name, float3 position, float3 rotation = {}, int32_t type = 0) {
    shapeProp s;
    s.name = std::move(name);
    s.position = position;
    s.rotation = rotation;
    s.type = type;
    return s;
}

// The context holds plain pointers to the members below, so they have to stay in place while the
// table is in use. Both level name pointers refer to the same string, so a change made through one
// is seen through the other.
class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        KX_REQUIRE_GLFW();
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        // The window gets no OpenGL context from GLFW.
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        window = glfwCreateWindow(64, 64, "host test", nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        context.window = window;
        context.scene = &scene;
        context.camera = &camera;
        context.currentLevelName = &levelName;
        context.levelName = &levelName;
        context.materials = &materials;
        table = KXAPIHost::BuildHostTable(context);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp was skipped or failed, so the window may still
        // be null here.
        if (window) glfwDestroyWindow(window);
        glfwTerminate();
    }

    // The scene the host-cases module expects.
    void UseCaseScene() {
        // The containers are refilled in place, which keeps the context's pointers to them valid.
        scene.clear();
        scene.push_back(MakeShape("Player", {1, 2, 3}, {90, 0, 0}, 3));
        scene.push_back(MakeShape("Twin", {0, 0, 0}));
        shapeProp copy = MakeShape("Twin", {8, 8, 8});
        // Has to come before the push_back, while back() is still the first Twin. The two then
        // share name and meshId and differ in position.
        copy.meshId = scene.back().meshId;
        scene.push_back(copy);
        scene.push_back(MakeShape("", {0, 0, 0}));
        scene.push_back(MakeShape("Doomed", {0, 0, 0}));
        shapeProp mat = MakeShape("Mat", {0, 0, 0});
        mat.MatAssignments = {{-1, 0}, {0, 0}};
        scene.push_back(mat);
        materials.assign(2, materialProp{});
        materials[0].name = "M0";
        materials[1].name = "M1";
        levelName = "Start";
    }

    GLFWwindow* window = nullptr;
    std::vector<shapeProp> scene;
    std::vector<materialProp> materials;
    std::string levelName;
    CameraState camera;
    KXAPIHost::Context context;
    KXAPI_HostTable table{};
};

inline std::string TestModule(const std::string& name) { return std::string(KX_TEST_MODULE_DIR) + "/" + name + ".so"; }
