#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;

namespace zr::gui {

// Drops the keys a field refuses, without a word. A key stands for the character it
// types (8 backspace); with Ctrl held, a letter stands for its control code (3 copy,
// 22 paste). Keys that type nothing (arrows, Delete, Home) and the focus keys pass:
// they edit or leave the field rather than type into it.
class KeyFilter : public QObject {
    Q_OBJECT
  public:
    using Accepts = std::function<bool(char32_t key)>;

    // Installs a filter on `field`, owned by it.
    static void install(QObject* field, Accepts accepts);

    // The key code a key event types; 0 for a key that types nothing.
    static char32_t keyCode(const QKeyEvent& event);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    KeyFilter(QObject* parent, Accepts accepts);
    Accepts accepts_;
};

}  // namespace zr::gui
