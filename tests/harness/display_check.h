// Whether a test can open windows. A test that needs a display fails when there is none or it cannot
// be used; scripts/test gives the tests one (Xvfb when DISPLAY is not set).
#pragma once

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The display the tests are given, or an empty text when there is none.
inline std::string TestDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display ? display : "";
}

// Fails the test when the display cannot be used (why: one line).
#define KX_REQUIRE_DISPLAY(usable, why)                                                                  \
    do {                                                                                                 \
        if (!(usable)) {                                                                                 \
            if (TestDisplay().empty()) FAIL() << (why) << ": DISPLAY is not set (scripts/test sets it)"; \
            FAIL() << (why) << " on display " << TestDisplay();                                          \
        }                                                                                                \
    } while (false)

// GLFW initialised, or the test ended as above.
#define KX_REQUIRE_GLFW() KX_REQUIRE_DISPLAY(glfwInit() == GLFW_TRUE, "GLFW cannot start")
