#pragma once

#include <QLabel>

namespace zr::gui {

// A sunken read-only field that shows a value (serial number, version, clock) and can
// be clicked.
class Panel : public QLabel {
    Q_OBJECT
  public:
    explicit Panel(QWidget* parent = nullptr);

  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace zr::gui
