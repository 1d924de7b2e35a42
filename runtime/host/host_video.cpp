#include "runtime/host/host_video.h"

#include <algorithm>
#include <system_error>

#include "runtime/host/host_context.h"
#include "runtime/host/host_ui.h"
#include "runtime/project_paths.h"
#include "runtime/video/video_playback.h"
#include "ui/document.h"

namespace KXAPIHost {

bool PlayVideo(void* ctx, const char* videoPath, const char* elementId) {
    auto* context = static_cast<Context*>(ctx);
    if (!context || !videoPath || !*videoPath || !elementId || !*elementId || !context->document) return false;
    if (!context->document->GetElementById(elementId).IsValid()) {
        Report(std::string("Cannot play video: RmlUi element not found: ") + elementId);
        return false;
    }
    auto& videos = context->videos;
    if (std::any_of(videos.begin(), videos.end(), [&](const auto& v) { return v->elementId == elementId; })) {
        Report(std::string("A video has already been started for element: ") + elementId);
        return false;
    }
    std::filesystem::path source(videoPath);
    const std::string* project = context->projectDirectory;
    if (!source.has_root_directory() && project && !project->empty()) source = std::filesystem::path(*project) / source;
    std::error_code error;
    if (!std::filesystem::is_regular_file(source, error)) {
        Report("Cannot play video; file not found: " + QuotedPath(source));
        return false;
    }

    auto video = std::make_shared<VideoPlayback>();
    video->elementId = elementId;
    video->source = source;
    std::string message;
    if (!MakeFrameFolder(video->frameDir, message)) {
        Report(message);
        return false;
    }
    videos.push_back(video);
    try {
        StartDecoder(video);
    } catch (const std::system_error& e) {
        videos.pop_back();
        RemoveFrameFolder(video->frameDir);
        Report(std::string("Cannot start video decoder: ") + e.what());
        return false;
    }
    return true;
}

void UpdateVideos(Context* ctx, float dt) {
    if (!ctx) return;
    const float step = dt < 0 ? 0 : dt;
    for (const auto& video : ctx->videos)
        AdvanceVideo(*video, step, [&](const std::string& frame) {
            return SetImage(ctx, frame.c_str(), video->elementId.c_str());
        });
}

void ClearVideos(Context* ctx) {
    if (!ctx) return;
    // All children are killed first, so the waits do not add up.
    for (const auto& video : ctx->videos) video->stop.Stop();
    for (const auto& video : ctx->videos) {
        StopDecoder(*video);
        RemoveFrameFolder(video->frameDir);
    }
    ctx->videos.clear();
}

}  // namespace KXAPIHost
