// The player's level reader: a level without "materials" or "sounds" keeps the lists the
// caller holds (those of the object-init file or of the level played before).
#include "core/files/saveLoad.h"

using json = nlohmann::json;

void saveLoad::FileLoader(const json& document, std::vector<shapeProp>& scene, std::string& abi, int32_t& shadowMap,
                          std::vector<int32_t>& objects, std::string& uiPath, std::vector<materialProp>* materials,
                          std::vector<std::string>* sounds, std::string& fontPath) {
    assignLevel(convertLevel(document, shadowMap, uiPath, MissingLists::Keep, materials, sounds), scene, abi, shadowMap, objects, uiPath,
                materials, sounds, fontPath);
}

void saveLoad::loadLevel(std::vector<shapeProp>& scene, const std::string& project, const std::string& level,
                         std::string& abi, int32_t& shadowMap, std::vector<int32_t>& objects, std::string& uiPath,
                         std::string& fontPath, std::vector<materialProp>* materials,
                         std::vector<std::string>* sounds) {
    loadLevelWith(project, level, MissingLists::Keep, scene, abi, shadowMap, objects, uiPath, materials, sounds,
                  fontPath);
}
