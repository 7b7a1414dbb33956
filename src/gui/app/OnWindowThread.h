#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <utility>

namespace zr::gui {

// Runs `f` on the window's thread (the thread of `receiver`) while `receiver` exists:
// how a device-thread operation hands its result back.
template <typename F>
void onWindowThread(const QPointer<QObject>& receiver, F&& f) {
    if (!receiver) return;
    QMetaObject::invokeMethod(
        receiver.data(),
        [receiver, f = std::forward<F>(f)]() mutable {
            if (receiver) f();
        },
        Qt::QueuedConnection);
}

}  // namespace zr::gui
