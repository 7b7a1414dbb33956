// The main of zr_gui_tests: runs one registered test class, chosen by the program's name
// (build/tests/gui/<Class> is a link to zr_gui_tests) or by the first argument, with the
// rest of the arguments passed on to QtTest; with neither, runs every class in turn.
//   zr_gui_tests LayoutTest -functions      build/tests/gui/LayoutTest layOutFuel
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "GuiTestMain.h"
#include "ScreenSizes.h"
#include "gui/app/OffscreenScreens.h"

namespace zr::test {

namespace {
std::map<std::string, GuiTestClass>& registry() {
    static std::map<std::string, GuiTestClass> classes;
    return classes;
}
}  // namespace

bool registerGuiTest(const GuiTestClass& test) {
    registry().emplace(test.name, test);
    return true;
}

}  // namespace zr::test

int main(int argc, char** argv) {
    const auto& classes = zr::test::registry();
    std::vector<char*> args(argv, argv + argc);
    std::vector<const zr::test::GuiTestClass*> chosen;
    const std::string self = std::filesystem::path(argv[0]).filename().string();
    if (const auto it = classes.find(self); it != classes.end()) {
        chosen.push_back(&it->second);
    } else if (argc > 1 && classes.count(argv[1])) {
        chosen.push_back(&classes.at(argv[1]));
        args.erase(args.begin() + 1);
    } else if (argc > 1 && argv[1][0] != '-') {
        std::fprintf(stderr, "zr_gui_tests: no test class %s; the classes are:\n", argv[1]);
        for (const auto& [name, test] : classes) std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    } else {
        for (const auto& [name, test] : classes) chosen.push_back(&test);
    }

    // What QTEST_MAIN does for a program of one class; the application takes its own
    // options out of the arguments before the tests see them.
    for (const auto* test : chosen) test->initMain();
    // Offscreen, the windows open on a desk's screen, with a small one beside it.
    QTemporaryDir screens;
    if (!screens.isValid() ||
        !zr::gui::drawOffscreenOn({{"desk", zr::test::kDeskScreen}, {"small", zr::test::kSmallScreen}},
                                  screens.path()))
        std::fputs("zr_gui_tests: cannot describe the offscreen screens\n", stderr);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    char** values = args.data();
    QApplication app(count, values);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    int failures = 0;
    for (const auto* test : chosen) failures += test->run(count, values);
    return failures;
}
