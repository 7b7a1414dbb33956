// zrconf: the desktop configurator.
#include "gui/app/Application.h"

int main(int argc, char** argv) {
    return zr::gui::runApplication(argc, argv);
}
