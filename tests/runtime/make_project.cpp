// kx_make_project <project folder> <level>: a project with an empty start level, made by the
// engine's own level creator and project settings writer.
#include <iostream>

#include "core/files/saveLoad.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kx_make_project <project folder> <level>\n";
        return 2;
    }
    sl.LCreator(argv[1], ErrorHandler{}, argv[2]);
    sl.PSCreator(argv[1], ErrorHandler{}, argv[2]);
    return 0;
}
