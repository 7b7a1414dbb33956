/*
 * An event filter calls the function at each focus loss; it is a child of the field and is deleted
 * with it.
 */
#include "gui/widgets/FieldLeave.h"

#include <QEvent>

namespace zr::gui {

namespace {

class LeaveWatch final : public QObject {
  public:
    LeaveWatch(QObject* field, std::function<void()> left)
        : QObject(field), left_(std::move(left)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The function runs before the field handles the event, which is then passed on.
        if (event->type() == QEvent::FocusOut) left_();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> left_;
};

}  // namespace

void onFieldLeft(QObject* field, std::function<void()> left) {
    field->installEventFilter(new LeaveWatch(field, std::move(left)));
}

}  // namespace zr::gui
