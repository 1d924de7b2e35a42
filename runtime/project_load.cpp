/*
 * Runs the project reads in the order in which they depend on each other.
 */
#include "runtime/project_load.h"

#include "core/files/saveLoad.h"
#include "core/scene/template_shapes.h"

void LoadProject(std::vector<shapeProp>& scene, std::vector<materialProp>& materials,
                 std::vector<std::string>& sounds, const FatalReport& fatal) {
    using namespace windowState;
    // Has to precede loadLevel, which keeps these materials and sounds when the level has no lists
    // of its own.
    sl.loadOInit(Shapes::VShapes, materials, sounds, PName);
    if (sl.failed) return fatal("Project Load Error", sl.message);
    LName = sl.PSLReader(PName, ErrorHandler{});
    sl.loadLevel(scene, PName, LName, ABI, shadowMap, Objects, UIPath, fontPath, &materials, &sounds);
    if (sl.failed) return fatal("Level Load Error", sl.message);
}
