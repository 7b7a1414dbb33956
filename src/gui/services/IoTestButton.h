#pragma once

#include <QObject>

#include "core/eventlog/IoTest.h"

namespace zr::gui {

class TForm1;

// The input/output test's button Button7 on the firmware page, pressed twice: the first
// press arms the test (the caption becomes "Начать тест") and tells the user how to
// wire the device, the second measures and gives the verdict. Both run on the device
// thread; a link restart disarms the test.
class IoTestButton : public QObject {
    Q_OBJECT
  public:
    IoTestButton(TForm1& form, QObject* parent);

    void click();

  signals:
    // The second press's measurement came back.
    void measured(const zr::eventlog::IoTestResult& result);

  private:
    void showRunning(bool running);

    TForm1& form_;
};

}  // namespace zr::gui
