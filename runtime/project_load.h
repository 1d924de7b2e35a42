// Start-up steps of the player that read the project: the object-init file, the project
// settings (start level) and the start level itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/scene/scene.h"

using FatalReport = std::function<void(const std::string& title, const std::string& message)>;

// Reads the project in windowState::PName into Shapes::VShapes, the lists and the level
// globals. A failure is handed to fatal, which does not return; the project settings reader
// reports its own failures.
void LoadProject(std::vector<shapeProp>& scene, std::vector<materialProp>& materials,
                 std::vector<std::string>& sounds, const FatalReport& fatal);
