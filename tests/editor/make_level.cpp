// kx_make_level <project folder> <level> <count>: a project whose start level holds count cubes
// named "Box 0", "Box 1", ... on a grid (the first at the origin), written by the engine's writers.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/files/saveLoad.h"
#include "core/scene/shapes.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: kx_make_level <project folder> <level> <count>\n";
        return 2;
    }
    const std::string project = argv[1], level = argv[2];
    const int count = std::atoi(argv[3]);
    sl.LCreator(project, ErrorHandler{}, level);
    sl.PSCreator(project, ErrorHandler{}, level);
    std::vector<shapeProp> shapes;
    const int side = 1 + static_cast<int>(std::sqrt(static_cast<double>(count)));
    for (int i = 0; i < count; ++i) {
        shapeProp s;
        s.type = kCube;
        Shapes::CreateMesh(s, 0);
        s.name = "Box " + std::to_string(i);
        s.position = {static_cast<float>(i % side) * 3.0f, 0, static_cast<float>(i / side) * 3.0f};
        s.MatAssignments[-1] = 0;
        shapes.push_back(std::move(s));
    }
    materialProp plain;
    plain.name = "Plain";
    plain.color = {0.2f, 0.8f, 0.3f};
    sl.saveLevel(shapes, project, level, "", 1024, {count, 0, 0, 0, 0, 0, 0, 0, 0}, "", "", {plain}, {});
    if (sl.failed) {
        std::cerr << sl.message << "\n";
        return 1;
    }
    return 0;
}
