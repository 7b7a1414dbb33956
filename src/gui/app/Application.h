#pragma once

namespace zr::gui {

// The desktop program from start to end: one instance only, the main window and the
// decoder window, the message loop; or, with --screenshot, pictures of every page.
int runApplication(int argc, char** argv);

}  // namespace zr::gui
