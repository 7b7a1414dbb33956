// zrconf: the desktop configurator.
#include <cstdio>
#include <cstring>

#include "gui/app/Application.h"
#include "zr/Version.h"

int main(int argc, char** argv) {
    // Answered before anything starts: no lock, no window, no settings file.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("zrconf %s\n", zr::kVersionText);
        return 0;
    }
    return zr::gui::runApplication(argc, argv);
}
