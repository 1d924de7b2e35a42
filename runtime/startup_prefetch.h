// Start-up work that needs neither the window nor the GL context, run on a thread of its own
// while the window and the rendering device are made: the shaders of the renderer and of the
// game UI are translated into the shader cache, where their set-up then finds them.
#pragma once

#include <thread>

// Starts the work for the installation that the working directory leads to.
std::thread StartPrefetch();
