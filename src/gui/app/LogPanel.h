#pragma once

#include <QTextEdit>

#include "core/app/Log.h"

namespace zr::gui {

// The message log `mLog`: one line per message, in the colour of its code.
class LogPanel : public QTextEdit {
    Q_OBJECT
  public:
    explicit LogPanel(QWidget* parent = nullptr);

    // Appends a line: colour 0 black (information), 1 red (error or warning),
    // 2 green (success), any other code black. The user's caret and selection stay.
    void ColorLog(const QString& text, int colour);
    static QColor colourOf(int colour);

    // The log as a sink for core operations run on the window's thread.
    app::Log& sink() { return sink_; }

  private:
    class Sink final : public app::Log {
      public:
        explicit Sink(LogPanel& panel) : panel_(panel) {}
        void write(const std::string& text, int colour) override;

      private:
        LogPanel& panel_;
    };
    Sink sink_{*this};
};

}  // namespace zr::gui
