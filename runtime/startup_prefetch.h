// Start-up work that needs neither the window nor the GL context, run on a thread of its own
// while the window and the rendering device are made: the shaders of the renderer and of the
// game UI are translated into the shader cache, where their set-up then finds them, and the
// debug interface's font is read and its atlas built.
#pragma once

#include <memory>
#include <thread>

struct ImFontAtlas;

struct Prefetched {
    Prefetched();
    ~Prefetched();
    // The atlas of the debug interface's font, built; empty when the font could not be used
    // (the set-up then adds it itself and reports the failure).
    std::unique_ptr<ImFontAtlas> debugFonts;
};

// Starts the work for the installation that the working directory leads to; debugFont is named
// relative to it. The thread writes into out until it is joined; it is not joinable when no
// thread could be started.
std::thread StartPrefetch(const char* debugFont, float debugFontSize, Prefetched& out);
