#include "gui/widgets/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace zr::gui {

namespace {

constexpr const char* kFitterName = "zrScreenFit";

// A desktop's usual frame, a title bar and thin borders, for a window the window manager
// has not framed yet: until it has, the system reports no frame at all.
constexpr QMargins kUsualFrame(4, 32, 4, 4);

QMargins frameOf(const QWidget* window) {
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    const QMargins known(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (!known.isNull() || window->windowFlags().testFlag(Qt::FramelessWindowHint) ||
        QGuiApplication::platformName() == QLatin1String("offscreen"))
        return known;
    return kUsualFrame;
}

// The screen that shows most of the frame; a frame on no screen at all (one that was
// unplugged since) belongs to the window's own screen.
QScreen* screenOf(const QWidget* window, const QRect& frame) {
    QScreen* best = nullptr;
    long long bestArea = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->geometry().intersected(frame);
        const long long area = common.isEmpty() ? 0 : 1LL * common.width() * common.height();
        if (area > bestArea) {
            best = s;
            bestArea = area;
        }
    }
    if (best) return best;
    if (QScreen* own = window->screen()) return own;
    return QGuiApplication::primaryScreen();
}

int clampInto(int start, int length, int areaStart, int areaLength) {
    // A frame longer than the area keeps its start (the title bar, the menu) inside.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

class Fitter : public QObject {
  public:
    Fitter(QWidget* window, QWidget* over) : QObject(window), window_(window), over_(over) {
        setObjectName(kFitterName);
        window->installEventFilter(this);
    }
    void setOver(QWidget* over) { over_ = over; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Shown by the program, not just uncovered: before the window is on the screen,
        // and before the window's own handler lays out what depends on its size.
        if (watched == window_ && event->type() == QEvent::Show && !event->spontaneous())
            fitIntoScreen(window_, over_);
        return false;
    }

  private:
    QWidget* window_;
    QPointer<QWidget> over_;
};

}  // namespace

void fitIntoScreen(QWidget* window, const QWidget* over) {
    if (!window || !window->isWindow()) return;
    if (!over && window->parentWidget()) over = window->parentWidget()->window();
    const QMargins frame = frameOf(window);
    const bool placed = window->testAttribute(Qt::WA_Moved);
    // A window nobody placed is left where the window manager puts it, unless it opens
    // over another one.
    const bool centred = !placed && over && over->isVisible();
    QPoint at = window->pos();  // where the frame starts
    if (centred) {
        const QSize outer = window->size().grownBy(frame);
        at = over->frameGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2);
    }
    QScreen* screen = placed || centred ? screenOf(window, QRect(at, window->size().grownBy(frame)))
                                        : window->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();

    const QSize size =
        window->size().boundedTo(area.size().shrunkBy(frame)).expandedTo(window->minimumSize());
    if (size != window->size()) window->resize(size);
    if (!placed && !centred) return;
    const QSize outer = size.grownBy(frame);
    const QPoint inside(clampInto(at.x(), outer.width(), area.x(), area.width()),
                        clampInto(at.y(), outer.height(), area.y(), area.height()));
    if (inside != window->pos() || centred) window->move(inside);
}

void keepOnScreen(QWidget* window, QWidget* over) {
    // One fitter per window: a second call only names the window to open over.
    auto* existing = window->findChild<QObject*>(kFitterName, Qt::FindDirectChildrenOnly);
    if (auto* fitter = dynamic_cast<Fitter*>(existing)) {
        fitter->setOver(over);
        return;
    }
    new Fitter(window, over);
}

}  // namespace zr::gui
