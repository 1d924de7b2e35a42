#include "runtime/startup_prefetch.h"

#include <filesystem>

#include "core/render/pipeline.h"
#include "core/system/build_config.h"
#include "runtime/game_ui/ui_render_interface.h"

std::thread StartPrefetch() {
    return std::thread([] {
        // Only a head start: whatever fails here is done again, and reported, where it belongs.
        try {
            std::error_code error;
            const std::filesystem::path root =
                build_config::ResolveResourceDirectory(std::filesystem::current_path(error));
            if (!root.empty()) pipeline::PrepareShaders(root.c_str());
            RenderInterface::PrepareShaders();
        } catch (...) {
        }
    });
}
