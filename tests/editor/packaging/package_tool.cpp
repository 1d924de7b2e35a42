// Runs the editor's package build without its window: kx_package_build <project> <output folder>
// [current level [module file]]. The current level's saved file stands in for the editor's scene,
// and its module file for the editor's choice unless one is given. Prints the result text after a
// line "kx_package_build result:" (the build's own output comes before it); exits 0 on success, 1
// on a failed build, 2 on a refused start.
#include <cstdio>
#include <future>
#include <string>

#include "core/files/saveLoad.h"
#include "editor/packaging/package_build.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kx_package_build <project> <output folder> [current level [module file]]\n");
        return 2;
    }
    const std::string project = argv[1];
    const std::string level = argc > 3 ? argv[3] : "";
    std::vector<shapeProp> scene;
    std::string abi, uiPath, fontPath;
    int32_t shadowMap = 1024;
    std::vector<int32_t> objects;
    std::vector<materialProp> materials;
    std::vector<std::string> sounds;
    if (!level.empty()) {
        saveLoad status;
        status.loadLevel(scene, project, level, abi, shadowMap, objects, uiPath, fontPath, materials, sounds);
        if (status.failed) {
            std::fprintf(stderr, "kx_package_build: %s\n", status.message.c_str());
            return 2;
        }
    }
    std::shared_future<std::string> task;
    std::string message;
    if (argc > 4) abi = argv[4];
    guiPackageBuild::StartPackageBuild(task, message, argv[2], project, level, abi, scene, shadowMap, objects, uiPath,
                                       fontPath, materials, sounds);
    if (!task.valid()) {
        std::printf("kx_package_build result:\n%s\n", message.c_str());
        return 2;
    }
    const std::string result = task.get();
    std::printf("kx_package_build result:\n%s\n", result.c_str());
    return result.rfind("Сборка завершена", 0) == 0 ? 0 : 1;
}
