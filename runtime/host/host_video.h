// Host functions that play videos in elements of the level's document.
#pragma once

namespace KXAPIHost {

struct Context;

// Starts a decoder for the video (relative paths from the project folder) whose frames the
// element shows; false with a message on standard error when it cannot start.
bool PlayVideo(void* ctx, const char* videoPath, const char* elementId);
// Frame step: shows the frames due after dt seconds (a negative dt counts as 0).
void UpdateVideos(Context* ctx, float dt);
// Shutdown: stops every decoder, waits for its thread, deletes its frames, empties the list.
void ClearVideos(Context* ctx);

}  // namespace KXAPIHost
