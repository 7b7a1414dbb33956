#include "gui/app/LogPanel.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace zr::gui {

namespace {
// The log keeps the newest lines only, so that a run of days cannot eat the memory.
constexpr int kMaxLines = 20000;
}  // namespace

LogPanel::LogPanel(QWidget* parent) : QTextEdit(parent) {
    setObjectName("mLog");
    setReadOnly(true);
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    document()->setMaximumBlockCount(kMaxLines);
}

QColor LogPanel::colourOf(int colour) {
    switch (colour) {
        case app::kLogError:
            return QColor(Qt::red);
        case app::kLogSuccess:
            return QColor(0, 128, 0);
        default:
            return QColor(Qt::black);
    }
}

void LogPanel::ColorLog(const QString& text, int colour) {
    // A cursor of our own: the user's caret and selection in the panel are not touched.
    QTextCursor at(document());
    at.movePosition(QTextCursor::End);
    const bool empty = document()->isEmpty();
    QTextCharFormat format;
    format.setForeground(colourOf(colour));
    if (!empty) at.insertBlock();
    at.insertText(text, format);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void LogPanel::Sink::write(const std::string& text, int colour) {
    panel_.ColorLog(QString::fromStdString(text), colour);
}

}  // namespace zr::gui
