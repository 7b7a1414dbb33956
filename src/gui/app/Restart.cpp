/*
 * Starts another copy of the running executable, with this process's environment plus a variable
 * that holds the wait time, "10000", for the copy alone.
 */
#include "gui/app/Restart.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace zr::gui {

bool restartProgram(const QStringList& arguments) {
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments(arguments);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRestartWaitVariable, QString::number(kRestartLockWaitMs));
    process.setProcessEnvironment(env);
    return process.startDetached();
}

}  // namespace zr::gui
