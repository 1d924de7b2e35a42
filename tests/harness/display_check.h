// Whether a test can open windows. A test that needs a display fails when one is meant to be there
// (DISPLAY is set) and cannot be used, and skips only when none is meant to exist.
#pragma once

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The display the tests are given, or an empty text when none is meant to exist.
inline std::string TestDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display ? display : "";
}

// Skips the test without a display, fails it when the display cannot be used (why: one line).
#define KX_REQUIRE_DISPLAY(usable, why)                                                  \
    do {                                                                                 \
        if (!(usable)) {                                                                 \
            if (TestDisplay().empty()) GTEST_SKIP() << "no display: DISPLAY is not set"; \
            FAIL() << (why) << " on display " << TestDisplay();                          \
        }                                                                                \
    } while (false)

// GLFW initialised, or the test ended as above.
#define KX_REQUIRE_GLFW() KX_REQUIRE_DISPLAY(glfwInit() == GLFW_TRUE, "GLFW cannot start")
