// Every caption shows whole, in both languages and in each family's layout: no control
// is squeezed below the size its text needs, cut off by the window, or laid over another.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

#include "GuiFixture.h"
#include "gui/cards/CardsPage.h"
#include "gui/config/SettingsPage.h"
#include "gui/firmware/FirmwarePage.h"
#include "gui/widgets/Panel.h"

namespace {

// Travels through the test's data table as an int and is cast back in captionsFit.
enum class Family { Reader, Fuel, TagWrite };

template <class... W>
void show(bool visible, W*... widgets) {
    (widgets->setVisible(visible), ...);
}

// The controls each family's layout shows, with the longest texts they carry there.
void layOut(zr::gui::TForm1& form, Family family) {
    // Works on the pages' controls directly, so no device is needed to bring up a family's layout.
    const auto& s = form.settingsPage->ui;
    const bool fuel = family == Family::Fuel;
    show(!fuel, s.gbVEDA);
    show(family == Family::Reader, s.gbOK1, s.gbOK2, s.cbLegacy);
    // The output editors show the value fields only for modes that use them.
    show(family == Family::Reader, s.lbValue_1_OK1, s.teValue_1_OK1, s.lbValue_2_OK1,
         s.teValue_2_OK1, s.lbValue_1_OK2, s.teValue_1_OK2, s.lbValue_2_OK2, s.teValue_2_OK2);
    show(fuel, s.gbVRFC, s.LabDamp, s.cbDamp, s.gbUSS, s.agbShift, s.gbSetTime, s.btClearLog,
         s.cbOldVRFC, s.ImageOldFormat, s.cbInverse, s.ImageInfo, s.Label31, s.teUserString);
    show(family != Family::TagWrite, s.gbWiegand, s.cbI_Class);
    show(family == Family::TagWrite, s.lbId_M, s.pId_M, s.gbIdWrite);
    // Follows the language the window took from the settings file, so that these texts match the
    // captions around them.
    const bool english = zr::app::language() == zr::app::Language::English;
    s.lbValue_1_OK1->setText(english ? "Signal enable delay, sec."
                                     : "Задержка включения сигнала, сек.");
    s.lbValue_2_OK1->setText(english ? "Repeat period (300-1200), ms"
                                     : "Период повторения (300-1200), ms");
    s.lbValue_1_OK2->setText(english ? "Format bit count (26-64)"
                                     : "Задержка фиксации карты, сек.");
    s.lbValue_2_OK2->setText(english ? "Card latch delay, sec." : "Длительность задержки, ms");
    s.btSaveConfig->setText(english ? "Write settings" : "Записать настройки");
    s.pTime->setText("31.12.2026  23:59:59");
    const auto& f = form.firmwarePage->ui;
    show(true, f.gbFirmware, f.Button3, f.Label19, f.edVersion, f.Label20, f.edDateCompil);
    form.cardsPage->ui.cbOld->show();
    // Shown here so that a control which is not always visible is also measured against its
    // neighbours.
    form.port.ProgressBar1->show();
}

// Controls without an object name are reported by class, so several of them can give the same
// text.
QString describe(const QWidget* w) {
    return w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
}

// Returns one line for each misfit and an empty list when everything fits. It measures the
// geometry as it stands, so pending layout work has to be done before the call.
QStringList problems(QWidget* form) {
    QStringList found;
    const QRect window = form->rect();
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // Controls on a tab page that is not current do not count as visible, so one call covers
        // only the current page and what lies outside the tabs.
        if (!w->isVisibleTo(form) || w->isWindow()) continue;
        const bool text = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                          qobject_cast<QGroupBox*>(w) || qobject_cast<QComboBox*>(w);
        if (!text) continue;
        // A widget's own position is relative to its parent; it has to be mapped to the form
        // before it can be compared with the window's rectangle.
        const QRect onForm(w->mapTo(form, QPoint(0, 0)), w->size());
        if (!window.contains(onForm)) found << describe(w) + " is cut off by the window";
        // A button 72x20 whose text needs 80x20 is reported as "is 72x20, needs 80x20".
        const QSize need = w->minimumSizeHint();
        if (w->width() < need.width() || w->height() < need.height())
            found << QString("%1 is %2x%3, needs %4x%5")
                         .arg(describe(w))
                         .arg(w->width())
                         .arg(w->height())
                         .arg(need.width())
                         .arg(need.height());
        auto* label = qobject_cast<QLabel*>(w);
        // For a wrapping label the needed height depends on the width it was given, which the
        // minimum size does not tell.
        if (label && label->wordWrap() && w->height() < w->heightForWidth(w->width()))
            found << describe(w) + " has no room for its wrapped lines";
        // A combo box may accept a minimum narrower than its items, so its preferred width is
        // checked as well.
        auto* box = qobject_cast<QComboBox*>(w);
        // The port list holds whatever paths the system has; it may scroll its text.
        if (box && box->objectName() != "cbListComPorts" && box->sizeHint().width() > box->width())
            found << describe(w) + " cannot show its longest item";
        // Only siblings are compared, because their geometries share the parent's coordinates.
        // Edges that touch are fine: a control at x 0 with width 50 covers 0 to 49 and does not
        // meet one starting at 50. Two captions that overlap are reported twice, once from each
        // side.
        for (QObject* o : w->parentWidget()->children()) {
            auto* sibling = qobject_cast<QWidget*>(o);
            if (!sibling || sibling == w || !sibling->isVisibleTo(form) || sibling->isWindow())
                continue;
            if (sibling->geometry().intersects(w->geometry()))
                found << describe(w) + " overlaps " + describe(sibling);
        }
    }
    auto* tabs = form->findChild<QTabWidget*>("pcCardControl");
    if (tabs->tabBar()->sizeHint().width() > tabs->width()) found << "page tabs do not fit";
    auto* bar = form->findChild<QMenuBar*>();
    if (bar && bar->sizeHint().width() > bar->width()) found << "menu bar does not fit";
    found.removeDuplicates();
    return found;
}

}  // namespace

class LayoutTest : public QObject {
    Q_OBJECT

  private slots:
    void captionsFit_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("family");
        // Gives six rows, two languages by three families, with names such as "English fuel".
        for (const char* language : {"Russian", "English"})
            for (auto [name, family] : {std::pair{"reader", Family::Reader},
                                        {"fuel", Family::Fuel},
                                        {"tag", Family::TagWrite}})
                QTest::newRow(qPrintable(QString("%1 %2").arg(language, name)))
                    << language << int(family);
    }
    void captionsFit() {
        QFETCH(QString, language);
        QFETCH(int, family);
        // The settings have to be written before the window is made, since it takes its language
        // from them. Declared first, the home also outlasts the form.
        zr::test::GuiHome home;
        home.writeSettings("[COMMON]\nLanguage=" + language + "\n");
        auto form = zr::test::makeForm();
        form->show();
        layOut(*form, Family(family));
        // ZR_GUI_SHOTS=DIR keeps a picture of every page in every layout, to look at.
        const QString shots = qEnvironmentVariable("ZR_GUI_SHOTS");
        QStringList found;
        for (int page = 0; page < form->pcCardControl->count(); ++page) {
            form->pcCardControl->setCurrentIndex(page);
            // Switching the page and showing controls only queue the new layout; without this the
            // old sizes would be measured.
            QApplication::processEvents();
            found << problems(form.get());
            if (!shots.isEmpty()) {
                QDir().mkpath(shots);
                form->grab().save(QString("%1/%2-%3-%4.png")
                                      .arg(shots, language)
                                      .arg(family)
                                      .arg(form->pcCardControl->widget(page)->objectName()));
            }
        }
        // Controls outside the tabs are measured again on every page, so the same misfit can turn
        // up several times.
        found.removeDuplicates();
        // All pages are gone through before the check, so one failure lists every misfit of the
        // row.
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    }
};

QTEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
