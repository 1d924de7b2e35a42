#include "runtime/startup_prefetch.h"

#include <imgui.h>

#include <filesystem>

#include "core/render/imgui_font.h"
#include "core/render/pipeline.h"
#include "core/system/build_config.h"
#include "runtime/game_ui/ui_render_interface.h"

Prefetched::Prefetched() = default;
Prefetched::~Prefetched() = default;

std::thread StartPrefetch(const char* debugFont, float debugFontSize, Prefetched& out) {
    return std::thread([debugFont, debugFontSize, &out] {
        // Only a head start: whatever fails here is done again, and reported, where it belongs.
        try {
            std::error_code error;
            const std::filesystem::path root =
                build_config::ResolveResourceDirectory(std::filesystem::current_path(error));
            if (!root.empty()) pipeline::PrepareShaders(root.c_str());
            RenderInterface::PrepareShaders();
            auto fonts = std::make_unique<ImFontAtlas>();
            const std::string font = build_config::FindResourceFile(debugFont, root).string();
            if (AddFontToAtlas(*fonts, font.c_str(), debugFontSize)) out.debugFonts = std::move(fonts);
        } catch (...) {
        }
    });
}
