// What a user expects of a desktop program: Qt's own dialogs in the interface language,
// menus with mnemonics and the usual shortcuts, a window that can be made larger with a
// log that grows and is remembered; and a Protection tab that looks the same for a card
// reader whether or not "CR.ini" existed.
#include <QAction>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "GuiFixture.h"
#include "SimulatedDevice.h"
#include "core/app/Language.h"
#include "core/platform/IniFile.h"
#include "core/app/VersionCaption.h"
#include "core/platform/Paths.h"
#include "gui/app/HelpMenu.h"
#include "gui/app/LanguageMenu.h"
#include "gui/app/LogPanel.h"
#include "gui/app/MenuMnemonics.h"
#include "gui/services/ProtectionPage.h"
#include "gui/widgets/Panel.h"
#include "support/LanguageScope.h"
#include "zr/Version.h"

using namespace zr;
using test::SimulatedDevice;

namespace {

// The letters marked in one menu level, lower-cased; a level whose marks clash or whose
// item lacks one fails.
QString marksOf(const QList<QAction*>& actions) {
    // A failure comes back as text in angle brackets, so callers need test only for a leading '<'
    // and can print the whole string as the message. "&File" and "&Edit" give "fe"; an empty level
    // gives an empty string and passes.
    QString marks;
    for (QAction* a : actions) {
        // A hidden item is not on screen to be picked by letter, so it needs no mark and its
        // letter is free for a visible one.
        if (a->isSeparator() || !a->isVisible()) continue;
        const QString text = a->text();
        const int at = text.indexOf('&');
        // Exactly one '&' with a character after it is accepted. A doubled "&&", which Qt draws as
        // a plain ampersand, counts as two marks here and is reported.
        if (at < 0 || at + 1 >= text.size() || text.indexOf('&', at + 1) >= 0)
            return "<no single mark: " + text + ">";
        // Qt matches mnemonics without regard to case, so "&Save" and "Clo&se" must count as the
        // same letter.
        const QChar letter = text[at + 1].toLower();
        if (marks.contains(letter)) return "<clash on " + QString(letter) + ">";
        marks += letter;
    }
    return marks;
}

// A page that is not in the tab widget has index -1, for which isTabVisible() is false, so a
// removed tab and a hidden one read the same.
bool protectionTabShown(gui::TForm1& form) {
    return form.pcCardControl->isTabVisible(form.pcCardControl->indexOf(form.protectionPage));
}

}  // namespace

// Each test makes its GuiHome before the window, so the window is destroyed first and its home
// still exists while it closes. Tests that need settings write them between the two steps. A slot
// ending in _data supplies the rows for the slot of the same name, which Qt Test runs once per
// row.
class DesktopWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void qtDialogsSpeakTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("Russian") << "Russian"
                                 << "Отмена";
        QTest::newRow("English") << "English"
                                 << "Cancel";
    }
    void qtDialogsSpeakTheInterfaceLanguage() {
        QFETCH(QString, language);
        test::GuiHome home;
        // The window takes its language from the settings, so they have to be on disk before
        // makeForm().
        home.writeSettings("[COMMON]\nLanguage=" + language + "\n");
        auto form = test::makeForm();
        // The box comes after the window on purpose: a standard button gets its caption on
        // creation, from the translations in force at that moment.
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        // QTEST compares with the "cancel" column of the current row. The mnemonic is removed
        // because some styles put an '&' into standard captions.
        QTEST(gui::withoutMnemonic(buttons.button(QDialogButtonBox::Cancel)->text()), "cancel");
    }

    void menusHaveMnemonicsShortcutsAndTheTableCaptions_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("modbusItem");
        QTest::addColumn<QString>("exitItem");
        QTest::newRow("Russian") << "Russian" << QString("Сохранить Modbus команды")
                                 << QString("Выход");
        QTest::newRow("English") << "English" << QString("Save Modbus commands") << QString("Exit");
    }
    void menusHaveMnemonicsShortcutsAndTheTableCaptions() {
        QFETCH(QString, language);
        test::GuiHome home;
        home.writeSettings("[COMMON]\nLanguage=" + language + "\n");
        auto form = test::makeForm();
        // marksOf() skips hidden items, so the decoder item joins the clash check only once it is
        // visible.
        form->menu.Dec->setVisible(
            true);  // the decoder item too, when the command line asks for it
        QMenuBar* bar = form->menuBar();
        // The bar itself never opens as a menu does, so its top level is marked by a direct call;
        // the menus below get their marks through aboutToShow.
        gui::assignMnemonics(bar->actions());
        QVERIFY2(!marksOf(bar->actions()).startsWith('<'), qPrintable(marksOf(bar->actions())));
        for (QAction* top : bar->actions()) {
            // An entry of the bar without a menu has no level below it to check.
            if (!top->menu()) continue;
            // Emitting the signal runs the connected slots at once without a popup on screen, so
            // the marks can be read on the next line.
            emit top->menu()->aboutToShow();  // as the menu opens
            const QString marks = marksOf(top->menu()->actions());
            QVERIFY2(!marks.startsWith('<'), qPrintable(top->text() + ": " + marks));
        }
        // A Russian caption is marked on a Russian letter.
        if (language == "Russian") QVERIFY(bar->actions()[0]->text().startsWith("&Ф"));
        // The captions are compared without their marks: which letter is marked depends on the
        // other items of the level, while the wording must match the row.
        QTEST(gui::withoutMnemonic(form->menu.MODBUS1->text()), "modbusItem");
        QTEST(gui::withoutMnemonic(form->menu.Exit1->text()), "exitItem");
        // The expected keys are Qt's standard ones for the platform running the test, not fixed
        // combinations.
        QCOMPARE(form->menu.N2->shortcut(), QKeySequence(QKeySequence::Open));
        QCOMPARE(form->menu.SaveCardList1->shortcut(), QKeySequence(QKeySequence::Save));
        QCOMPARE(form->menu.SaveCards1->shortcut(), QKeySequence(QKeySequence::SaveAs));
        QCOMPARE(form->menu.Exit1->shortcut(), QKeySequence(QKeySequence::Quit));
    }

    void captionsChangedLaterGetTheirMarkWhenTheMenuOpens() {
        test::GuiHome home;
        auto form = test::makeForm();
        // setText() replaces the whole caption, including any '&' it had, so the item has no mark
        // until the menu opens again.
        form->menu.OpenCardList1->setText("Открыть CardListVURE.csv");  // as the family layout does
        QMenu* file = form->menu.N1->menu();
        emit file->aboutToShow();
        // Marking may add an '&' but must leave the new wording as it was set.
        QCOMPARE(gui::withoutMnemonic(form->menu.OpenCardList1->text()),
                 QString("Открыть CardListVURE.csv"));
        QVERIFY(!marksOf(file->actions()).startsWith('<'));
    }

    void aLargerWindowGivesItsRoomToTheLogAndIsRemembered() {
        test::GuiHome home;
        // Kept outside the block because the second window is compared with the page size of the
        // first.
        QSize pages;
        {
            auto form = test::makeForm();
            form->show();
            // The layout has its final heights only once the window is on screen; those measured
            // below are the base for the comparison after resizing.
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            QCOMPARE(form->size(), QSize(955, 670));
            QCOMPARE(form->minimumSize(), QSize(955, 670));
            pages = form->pcCardControl->size();
            const int log = form->mLog->height();
            form->resize(1200, 900);

            // All of the added height goes to the log: 900 - 670 = 230. The added width, 1200 -
            // 955 = 245, goes to the pages, whose height stays. QTRY lets the event loop run until
            // the new layout is in place.
            QTRY_COMPARE(form->mLog->height(), log + 230);
            QCOMPARE(form->pcCardControl->height(), pages.height());
            QCOMPARE(form->pcCardControl->width(), pages.width() + 245);
        }
        // Read only after the block has destroyed the first window, so the file holds what that
        // window left behind.
        const QString stored = QString::fromStdString(
            platform::IniFile::load(home.settingsFile()).get("COMMON", "MainForm"));
        // Fields count from 0, so 2 to 3 are width and height: "100,200,1200,900,0,1" would give
        // "1200,900". The position in front of them is not compared.
        QCOMPARE(stored.section(',', 2, 3), QString("1200,900"));
        auto again = test::makeForm();
        // The size is restored while the window is being made, before it is shown.
        QCOMPARE(again->size(), QSize(1200, 900));
        again->show();
        QVERIFY(QTest::qWaitForWindowExposed(again.get()));
        // The pages are as high as in the first window at 670, so the restored extra height
        // belongs to the log again.
        QCOMPARE(again->pcCardControl->height(), pages.height());
    }

    void protectionTabOfACardReaderWithAndWithoutSettingsFile_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("address");  // the family button sets the address the window uses
        // An empty string stands for no settings file at all, not for an empty one.
        QTest::newRow("first start, no CR.ini") << QString() << 0xF0;
        QTest::newRow("the reader's family stored") << "[COMMON]\nMainForm=100,200,955,670,0,1\n"
                                                    << 0xF0;
        // The last number of MainForm differs between the stored families: 1 goes with address F0,
        // 0 with D0. The simulated reader has to listen at the address the window will ask.
        QTest::newRow("the controller's family stored")
            << "[COMMON]\nMainForm=100,200,955,670,0,0\n"
            << 0xD0;
    }
    void protectionTabOfACardReaderWithAndWithoutSettingsFile() {
        QFETCH(QString, settings);
        QFETCH(int, address);
        test::GuiHome home;
        // A reader at the speed a first start uses.
        SimulatedDevice sim(63, 0x01, [address](sim::DeviceSetup& s) {
            s.line = {9600, platform::FrameFormat::N1};
            s.address = static_cast<std::uint8_t>(address);
        });
        // For the first-start row nothing is written, so the window finds no file.
        if (!settings.isEmpty()) home.writeSettings(settings);
        gui::TForm1 form(app::StartOptions{}, std::make_unique<gui::SessionHooks>());
        form.show();
        // The reader must be identified and the window settled before the checks below; until then
        // they would describe the stored family rather than the device found.
        QTRY_COMPARE_WITH_TIMEOUT(form.bar.Panel2->text(), QString("ZOVA-2.18"), 8000);
        QVERIFY(test::settle(form));
        QVERIFY(!protectionTabShown(form));
        // The result is the same for every row: even a start with the controller's family ends on
        // the reader's button once a reader answers.
        QVERIFY(form.bar.rbVEDA->isChecked());
    }

    void aboutBoxTellsVersionBuildQtAndWhereFilesAre_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("settingsLine");
        QTest::newRow("Russian") << "Russian" << QString("О программе") << QString("Настройки: ");
        QTest::newRow("English") << "English" << QString("About") << QString("Settings: ");
    }
    void aboutBoxTellsVersionBuildQtAndWhereFilesAre() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, settingsLine);
        // Takes the language in force before the window changes it. Being declared first, it is
        // destroyed last, after the window and its home.
        test::LanguageScope keep(app::language());
        test::GuiHome home;
        home.writeSettings("[COMMON]\nLanguage=" + language + "\n");
        auto form = test::makeForm();
        form->show();
        QStringList shown;
        // The hook collects the title and body, so no dialog waits for a user. One call adds two
        // strings, hence a size of 2 means the box was asked for exactly once.
        form->helpMenu->showAbout = [&](const QString& t, const QString& body) { shown << t << body; };
        QCOMPARE(gui::withoutMnemonic(form->menu.miAbout->text()), title);
        QVERIFY(form->menu.miAbout->isVisible());
        form->menu.miAbout->trigger();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0], title);
        const QString body = shown[1];
        // Paths go through UTF-8 on their way to QString, so folder names outside ASCII compare
        // correctly with the text of the box.
        const auto path = [](const std::filesystem::path& p) {
            return QString::fromStdString(platform::utf8Of(p));
        };
        // The parts are looked for one by one, so a failure names the missing part and prints the
        // whole body.
        for (const QString& part :
             {QString("zrconf ") + kVersionText, QString::fromStdString(app::versionCaption()),
              QString(qVersion()), settingsLine + path(home.settingsFile()),
              path(home.path()), path(home.documents() / "VURE" / "PASS")})
            QVERIFY2(body.contains(part), qPrintable(part + " not in:\n" + body));
        // Only the shape of the build date is checked, since its value changes from build to
        // build. The line break after it makes sure nothing follows the day on that line.
        QVERIFY2(QRegularExpression(language == "English" ? "Build date: \\d{4}-\\d\\d-\\d\\d\n"
                                                          : "Дата сборки: \\d{4}-\\d\\d-\\d\\d\n")
                     .match(body)
                     .hasMatch(),
                 qPrintable(body));
    }
};

// Creates the application object the widgets need and runs the slots. The .moc file is included
// below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(DesktopWindowTest)
#include "DesktopWindowTest.moc"
