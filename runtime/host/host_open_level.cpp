// Host function that switches the running game to another level.
#include <iostream>
#include <string>

#include "core/files/saveLoad.h"
#include "core/sounds/audio_sounds.h"
#include "runtime/level_audio.h"
#include "runtime/host/host_context.h"
#include "runtime/host/host_functions.h"
#include "runtime/host/host_text.h"

namespace KXAPIHost {
namespace {

// The fields a load cannot do without. Font path, selection and the unsaved-changes flag are
// optional, and the audio pointers are tested separately.
bool HasLevelFields(const Context& c) {
    return c.loader && c.projectDirectory && c.levelName && c.scene && c.templates && c.materials && c.moduleFile &&
           c.shadowMapSize && c.objectCounters && c.documentPath && c.sounds;
}

}  // namespace

// Loads the scene, then its sounds, and stores the new level name only after both have succeeded.
bool OpenLevel(void* ctx, const char* levelName) {
    Context* c = Ctx(ctx);
    if (!c || !levelName || !*levelName || !HasLevelFields(*c)) return false;

    // A copy of its own, so the name stays intact even if the caller's pointer leads into data
    // that the load replaces.
    const std::string level(levelName);
    // Takes the level's font path when the context has no place for it.
    std::string scratchFont;
    c->loader->loadLevel(*c->scene, *c->projectDirectory, level, *c->moduleFile, *c->shadowMapSize,
                         *c->objectCounters, *c->documentPath, c->fontPath ? *c->fontPath : scratchFont, c->materials,
                         c->sounds);
    if (c->loader->failed) {
        std::cerr << "Failed to load level: " + c->loader->message + "\n" << std::flush;
        return false;
    }
    // Every object and id of the scene is new.
    c->index.Invalidate();

    if (!c->audioEngine || !c->loadedSounds) return false;
    std::string error;
    if (!LoadLevelAudio(*c->audioEngine, *c->projectDirectory, *c->sounds, *c->loadedSounds, error)) {
        std::cerr << "Failed to load level sounds: " + error + "\n" << std::flush;
        return false;
    }
    *c->levelName = level;
    // The old index referred to an object of the previous scene.
    if (c->selection) *c->selection = -1;
    if (c->unsavedChanges) *c->unsavedChanges = false;
    return true;
}

}  // namespace KXAPIHost
