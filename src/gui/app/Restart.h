#pragma once

#include <QStringList>

namespace zr::gui {

// How long a program started by a restart waits for the ending one to let go of the
// single-instance lock (it writes its settings first).
inline constexpr int kRestartLockWaitMs = 10000;
// The environment variable that tells the new program it was started by a restart.
inline constexpr const char* kRestartWaitVariable = "ZRCONF_RESTART_WAIT_MS";

// Starts this program again with `arguments`, detached from this one; false when the
// system could not start it.
bool restartProgram(const QStringList& arguments);

}  // namespace zr::gui
