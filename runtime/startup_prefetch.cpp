#include "runtime/startup_prefetch.h"

#include <imgui.h>

#include <filesystem>
#include <functional>
#include <system_error>

#include "core/render/imgui_font.h"
#include "core/render/pipeline.h"
#include "core/system/build_config.h"
#include "runtime/game_ui/ui_render_interface.h"

Prefetched::Prefetched() = default;
Prefetched::~Prefetched() = default;

namespace {

// Only a head start: whatever fails here is done again, and reported, where it belongs.
void Prefetch(const char* debugFont, float debugFontSize, Prefetched& out) {
    try {
        std::error_code error;
        const std::filesystem::path root = build_config::ResolveResourceDirectory(std::filesystem::current_path(error));
        if (!root.empty()) pipeline::PrepareShaders(root.c_str());
        RenderInterface::PrepareShaders();
        auto fonts = std::make_unique<ImFontAtlas>();
        const std::string font = build_config::FindResourceFile(debugFont, root).string();
        if (AddFontToAtlas(*fonts, font.c_str(), debugFontSize)) out.debugFonts = std::move(fonts);
    } catch (...) {
    }
}

}  // namespace

std::thread StartPrefetch(const char* debugFont, float debugFontSize, Prefetched& out) {
    try {
        return std::thread(Prefetch, debugFont, debugFontSize, std::ref(out));
    } catch (const std::system_error&) {
        return {};  // no thread now: the set-up does it all itself, as it would anyway
    }
}
