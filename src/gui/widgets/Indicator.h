#pragma once

#include <QColor>
#include <QWidget>

namespace zr::gui {

// A round lamp: green after a tag was written, silver otherwise.
class Indicator : public QWidget {
    Q_OBJECT
  public:
    explicit Indicator(QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    QColor colour() const { return colour_; }
    QSize sizeHint() const override { return {20, 20}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor colour_{192, 192, 192};
};

}  // namespace zr::gui
