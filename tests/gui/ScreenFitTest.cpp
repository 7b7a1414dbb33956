// Every window opens inside the available area of its screen, controls and all: the main
// window with a size or position remembered from another screen, the decoder and the
// log viewer over the main window, on a small screen of 1024 x 768 as on a usual desk.
#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "GuiFixture.h"
#include "ScreenSizes.h"
#include "gui/cards/CardsPage.h"
#include "gui/logviewer/EventLogViewer.h"
#include "gui/scripts/TForm2.h"
#include "gui/services/EventLogControl.h"

using zr::test::kDeskScreen;
using zr::test::kSmallScreen;

namespace {

// Opens the main window, the log viewer and the decoder, and checks that each window's frame and
// its visible named controls lie inside the available area of the expected screen. Each test
// writes a remembered position with mainForm() before it makes the form, then waits until the main
// window is exposed before measuring. availableOn() finds the area and outside() lists the
// controls that stick out, so a failure names them. initTestCase() runs first and records the
// height of the pages in an untouched window, which the main window test compares with later.
QRect availableOn(const QRect& screen) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->geometry() == screen) return s->availableGeometry();
    // An empty rectangle contains nothing, so a screen that is not present makes the callers'
    // checks fail rather than pass unnoticed.
    return {};
}

// The named controls of `window` that are shown but do not lie wholly inside `area`.
QStringList outside(const QWidget* window, const QRect& area) {
    QStringList names;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // A control without an object name could not be reported usefully. isVisible() is also
        // false for a control whose parent is hidden, so pages that are not showing are left out.
        if (w->objectName().isEmpty() || !w->isVisible()) continue;
        // A child's position is relative to its parent, so its corner is mapped to global
        // coordinates, the ones `area` uses.
        if (!area.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())))
            names << w->objectName();
    }
    return names;
}

// Top comes before left: QRect(200, 100, 1200, 900) becomes "MainForm=100,200,1200,900,0,1".
QString mainForm(const QRect& frame) {
    return QString("[COMMON]\nMainForm=%1,%2,%3,%4,0,1\n")
        .arg(frame.top())
        .arg(frame.left())
        .arg(frame.width())
        .arg(frame.height());
}

// Text for failure messages, for example "200,100 1200x900".
QString described(const QRect& r) {
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // Stops the run early if the small screen is missing, since most of the cases below depend
        // on it.
        QVERIFY2(!availableOn(kSmallScreen).isEmpty(), "the tests run without the small screen");
        zr::test::GuiHome home;
        auto designed = zr::test::makeForm();
        designed->show();
        QVERIFY(QTest::qWaitForWindowExposed(designed.get()));
        QCOMPARE(designed->size(), QSize(955, 670));
        // Measured at the default size of 955 x 670, with no remembered position in the way.
        designedPages_ = designed->pcCardControl->height();
    }

    void mainWindowOpensInsideItsScreen_data() {
        QTest::addColumn<QRect>("stored");  // left, top, width, height as "CR.ini" keeps them
        QTest::addColumn<QRect>("screen");  // where the window is to open
        QTest::addColumn<bool>("unchanged");
        // The screens share one coordinate space, so positions on the small screen are counted
        // from its left edge.
        const int x = kSmallScreen.x();
        QTest::newRow("larger than the small screen")
            << QRect(x + 40, 20, 1400, 1000) << kSmallScreen << false;
        // The right edge would be 600 + 955 = 1555 pixels from the screen's left edge, well past
        // its width of 1024.
        QTest::newRow("hanging over the small screen's corner")
            << QRect(x + 600, 300, 955, 670) << kSmallScreen << false;
        // No test screen is meant to reach this point, so the window has to come back to the desk
        // screen.
        QTest::newRow("on a screen unplugged since")
            << QRect(6000, 3000, 955, 670) << kDeskScreen << false;
        QTest::newRow("a usual size on the desk")
            << QRect(200, 100, 1200, 900) << kDeskScreen << true;
    }
    void mainWindowOpensInsideItsScreen() {
        QFETCH(QRect, stored);
        QFETCH(QRect, screen);
        QFETCH(bool, unchanged);
        zr::test::GuiHome home;
        home.writeSettings(mainForm(stored));
        auto form = zr::test::makeForm();
        form->show();
        // The window frame is dependable only once the window is really on screen, and
        // frameGeometry() below includes it.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QRect area = availableOn(screen);
        QVERIFY2(area.contains(form->frameGeometry()),
                 qPrintable(described(form->frameGeometry()) + " outside " + described(area)));
        QCOMPARE(outside(form.get(), area), QStringList());
        QVERIFY(form->port.cbSearch->isVisible());
        QVERIFY(form->cardsPage->ui.FamilyFindText->isVisible());
        // A place that already fits must be kept exactly; the other rows only require that the
        // window ends up inside.
        if (unchanged) {
            QCOMPARE(form->pos(), stored.topLeft());
            QCOMPARE(form->size(), stored.size());
        }
        // The pages keep their designed height; the log gets what is left.
        QCOMPARE(form->pcCardControl->height(), designedPages_);
    }

    void logViewerOpensOverTheMainWindowInsideItsScreen_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("size");
        // A default QSize is invalid and means that no exact size is expected; only the desk row
        // checks for 1280 x 700.
        QTest::newRow("small screen") << kSmallScreen << QSize();
        QTest::newRow("desk") << kDeskScreen << QSize(1280, 700);
    }
    void logViewerOpensOverTheMainWindowInsideItsScreen() {
        QFETCH(QRect, screen);
        QFETCH(QSize, size);
        zr::test::GuiHome home;
        // Puts the main window on the screen under test, near its corner, because the viewer is to
        // open over it.
        home.writeSettings(mainForm(QRect(screen.topLeft() + QPoint(30, 10), QSize(955, 670))));
        auto form = zr::test::makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto* view = form->findChild<QAction*>("miLogView");
        QVERIFY(view);
        view->trigger();
        zr::gui::EventLogViewer* viewer = form->eventLog->viewer();
        // The pointer is tested first, so a viewer that was never created fails here instead of
        // crashing.
        QVERIFY(viewer && viewer->isVisible());
        const QRect area = availableOn(screen);
        QVERIFY2(area.contains(viewer->frameGeometry()),
                 qPrintable(described(viewer->frameGeometry()) + " outside " + described(area)));
        QCOMPARE(outside(viewer, area), QStringList());
        QVERIFY(viewer->ui.btSaveCsv->isVisible());
        if (size.isValid()) QCOMPARE(viewer->size(), size);
    }

    void decoderOpensOverTheMainWindowInsideItsScreen() {
        zr::test::GuiHome home;
        home.writeSettings(
            mainForm(QRect(kSmallScreen.topLeft() + QPoint(60, 90), QSize(955, 670))));
        zr::app::StartOptions options;
        // Set before the form is made, because makeForm() receives the options; the test then
        // opens the decoder through the menu's Dec action.
        options.decoderMenu = true;
        auto form = zr::test::makeForm(options);
        // Lives on the stack and stays owned by the test; the form is only given its address.
        zr::gui::TForm2 decoder;
        form->setDecoderWindow(&decoder);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->menu.Dec->trigger();
        QVERIFY(decoder.isVisible());
        const QRect area = availableOn(kSmallScreen);
        QVERIFY2(area.contains(decoder.frameGeometry()),
                 qPrintable(described(decoder.frameGeometry()) + " outside " + described(area)));
        QCOMPARE(outside(&decoder, area), QStringList());
        // 841 x 541 fits on the small screen, so the decoder must be moved at most, never shrunk.
        QCOMPARE(decoder.size(), QSize(841, 541));
    }

  private:
    // Height of the page control in pixels, set once by initTestCase() and only read afterwards.
    int designedPages_ = 0;
};

QTEST_MAIN(ScreenFitTest)
#include "ScreenFitTest.moc"
