#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "core/app/Log.h"

namespace zr::gui {

// A log for work on threads of its own (the help download, the production reports):
// each line is handed to `show` on the thread of `context`, in order. Lines that arrive
// after `context` is gone are dropped; the threads that write here must end before the
// log itself goes.
class QueuedLog final : public app::Log {
  public:
    QueuedLog(QObject* context, std::function<void(const QString& text, int colour)> show)
        : context_(context), show_(std::move(show)) {}
    void write(const std::string& text, int colour) override;

  private:
    QObject* context_;
    std::function<void(const QString&, int)> show_;
};

}  // namespace zr::gui
