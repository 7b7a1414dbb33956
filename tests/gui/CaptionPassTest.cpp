// The captions of the main window in both languages, and the language menu.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include "gui/cards/CardTableView.h"
#include <QTest>

#include "GuiFixture.h"
#include "core/app/CaptionTable.h"
#include "core/app/Language.h"
#include "core/app/ValueTables.h"
#include "core/platform/IniFile.h"
#include "gui/app/CaptionTarget.h"
#include "gui/app/LanguageMenu.h"
#include "gui/app/MenuMnemonics.h"
#include "gui/cards/CardsPage.h"
#include "gui/config/SettingsPage.h"
#include "gui/firmware/FirmwarePage.h"

using zr::app::Language;

namespace {

// Looks the name up anywhere below root, as an action, then a button, then a label. A name that is
// not found gives a text such as "<missing Dec>", so the comparison fails with the name in its
// message instead of ending the run on a null pointer.
QString text(const QWidget* root, const char* name) {
    // Menu items show the table's caption with a mnemonic mark put in.
    if (auto* a = root->findChild<QAction*>(name)) return zr::gui::withoutMnemonic(a->text());
    if (auto* b = root->findChild<QAbstractButton*>(name)) return b->text();
    if (auto* l = root->findChild<QLabel*>(name)) return l->text();
    return "<missing " + QString(name) + ">";
}

// The name must be that of an existing widget, since the result of the lookup is used directly.
QString hint(const QWidget* root, const char* name) {
    return root->findChild<QWidget*>(name)->toolTip();
}

}  // namespace

// Where a test builds the main window, its GuiHome is declared first, so the window is destroyed
// while that home still exists. The language belongs to the whole program run and not to one
// window, so the tests that switch it through the menu set Russian again at their end.
class CaptionPassTest : public QObject {
    Q_OBJECT

  private slots:
    void captionsFollowTheStoredLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("modbusItem");
        QTest::addColumn<QString>("decoderItem");
        QTest::addColumn<QString>("languageMenu");
        QTest::addColumn<QString>("btDelHint");
        QTest::addColumn<QString>("formatItem2");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Russian") << "Russian"
                                 << "Сохранить Modbus команды"
                                 << "Декодер Modbus"
                                 << "Язык / Language"
                                 << "Удалить из списка карт выбранную карту"
                                 << "8-O-1 (нечетность, 1 стоп. бит)"
                                 << "Конфигуратор для считывателей и ТРК. Версия 1.40";
        QTest::newRow("English") << "English"
                                 << "Save Modbus commands"
                                 << "Modbus decoder"
                                 << "Language"
                                 << "Remove the selected card from the list"
                                 << "8-O-1 (odd parity, 1 stop bit)"
                                 << "Card reader and dispenser configurator. Version 1.40";
    }
    void captionsFollowTheStoredLanguage() {
        QFETCH(QString, language);
        zr::test::GuiHome home;
        // The settings have to be written before makeForm(), because the window takes its language
        // from them. FormatIndex=2 selects the third entry, "8-O-1", so the checks below can tell
        // a kept selection from a box that fell back to its first entry.
        home.writeSettings("[COMMON]\nLanguage=" + language + "\n[COMUNICATION]\nFormatIndex=2\n");
        auto form = zr::test::makeForm();
        // The designed captions ("Сохранить команды MODBUS") never show.
        QTEST(text(form.get(), "MODBUS1"), "modbusItem");
        QTEST(text(form.get(), "Dec"), "decoderItem");
        QTEST(text(form.get(), "miLanguage"), "languageMenu");
        QTEST(hint(form.get(), "btDel"), "btDelHint");
        QTEST(form->windowTitle(), "caption");
        // The list is refilled in place: same items, same selection, new texts.
        QComboBox* format = form->port.cbFormatPort;
        QCOMPARE(format->count(), 4);
        QCOMPARE(format->currentIndex(), 2);
        QTEST(format->currentText(), "formatItem2");
        QCOMPARE(text(form.get(), "miLangEnglish"), QString("English"));
    }

    void equalHintsAndOutputModesInBothLanguages() {
        for (const char* language : {"Russian", "English"}) {
            zr::test::GuiHome home;
            home.writeSettings(QString("[COMMON]\nLanguage=") + language + "\n");
            auto form = zr::test::makeForm();
            const auto& ui = form->settingsPage->ui;
            QCOMPARE(ui.cbInverse->toolTip(), ui.ImageInfo->toolTip());
            QCOMPARE(ui.cbOldVRFC->toolTip(), ui.ImageOldFormat->toolTip());
            const bool english = QString(language) == "English";
            // Comparing with the flag checks both directions: the hint must begin with these words
            // in English and must not in Russian.
            QCOMPARE(ui.ImageInfo->toolTip().startsWith("Card IDs are read"), english);
            // Three line breaks make four lines, so a translation that joins or splits lines
            // fails.
            QCOMPARE(ui.ImageOldFormat->toolTip().count('\n'), 3);
            QCOMPARE(ui.cbModeOK2->count(), zr::app::kOutputModeCount);
            QCOMPARE(ui.cbModeOK2->itemText(9),
                     QString::fromUtf8(
                         english ? "Hold for listed cards with delayed release"
                                 : "Удерживать для карт из списка с задержкой отключения"));
            QCOMPARE(form->cardsPage->ui.Family->model()->headerData(3, Qt::Horizontal).toString(),
                     QString::fromUtf8(english ? "Card number" : "Номер карты"));
            QCOMPARE(form->firmwarePage->ui.Button7->text(),
                     QString::fromUtf8(english ? "I/O test" : "Тест входов-выходов"));
        }
    }

    void everyEntryNamesAControl() {
        zr::test::GuiHome home;
        auto form = zr::test::makeForm();
        // The text "x" is really put into the controls; later checks in this test look only at
        // boxes and their counts. A result of 0 fails and prints the name of the entry's object.
        for (const auto& e : zr::app::captionEntries())
            QVERIFY2(zr::gui::applyCaption(form.get(), e.object, e.kind, e.index, "x") > 0,
                     e.object);
        for (const auto& list : zr::app::captionLists()) {
            auto* box = form->findChild<QComboBox*>(list.object);
            QVERIFY2(box, list.object);
            // A refill keeps the number of entries the box already has, so a longer list in the
            // table would lose its last texts. The cast gives both sides of QCOMPARE the same
            // type.
            QCOMPARE(box->count(), int(list.items.size()));
        }
    }

    void refillKeepsCountAndMendsABadSelection() {
        QComboBox box;
        box.addItems({"a", "b", "c"});
        box.setCurrentIndex(-1);
        // Three entries meet four texts: "D" has no entry to go to and is dropped. The selection
        // -1, which shows no text at all, becomes 0.
        zr::gui::refillListInPlace(&box, {"A", "B", "C", "D"});
        QCOMPARE(box.count(), 3);
        QCOMPARE(box.currentIndex(), 0);
        QCOMPARE(box.currentText(), QString("A"));
    }

    void languageMenuSwitchesOnlyToTheOtherLanguage() {
        zr::test::GuiHome home;
        auto form = zr::test::makeForm();
        form->show();
        int starts = 0;
        QStringList errors;
        auto* menu = form->languageMenu;
        // Both callbacks are replaced before the first click, so no second program starts and no
        // message box waits for an answer. The comma expression counts the call and then returns
        // true, which reports a successful start.
        menu->startProgram = [&](const QStringList&) { return ++starts, true; };
        menu->showError = [&](const QString& t, const QString& m) { errors << t << m; };
        QVERIFY(menu->russian()->isChecked());

        menu->russian()->trigger();  // already active: nothing happens
        QCOMPARE(starts, 0);
        QVERIFY(!std::filesystem::exists(home.settingsFile()));
        QVERIFY(form->isVisible());

        menu->english()->trigger();
        QCOMPARE(starts, 1);
        QVERIFY(menu->english()->isChecked());
        // The file is read while the form still exists: the new language must be stored by the
        // time the click returns, not only when the window is destroyed.
        QCOMPARE(QString::fromStdString(
                     zr::platform::IniFile::load(home.settingsFile()).get("COMMON", "Language")),
                 QString("English"));
        QVERIFY(!form->isVisible());  // the window closes; the new program takes over
        QVERIFY(errors.isEmpty());
        zr::app::setLanguage(Language::Russian);
    }

    // Production mode and the decoder item come from the start word: the program
    // started in the other language keeps them.
    void languageSwitchRestartsWithTheSameArguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("write") << QStringList{"write"};
        QTest::newRow("decode") << QStringList{"decode"};
        QTest::newRow("none") << QStringList{};
        QTest::newRow("a word of Cyrillic letters") << QStringList{QString::fromUtf8("режим")};
    }
    void languageSwitchRestartsWithTheSameArguments() {
        QFETCH(QStringList, args);
        zr::test::GuiHome home;
        std::vector<std::string> words;
        // The option parser takes byte strings, so the words are converted to the local encoding
        // first. The Cyrillic row shows that such a word comes back unchanged as a QString.
        for (const QString& a : args) words.push_back(a.toLocal8Bit().toStdString());
        std::string error;
        auto form = zr::test::makeForm(*zr::app::parseStartOptions(words, error));
        form->show();
        QList<QStringList> starts;
        form->languageMenu->startProgram = [&](const QStringList& a) {
            starts << a;
            return true;
        };
        form->languageMenu->english()->trigger();
        // Exactly one start is expected, with the words unchanged. For the row "none" that is a
        // list holding one empty list, which differs from no start at all.
        QCOMPARE(starts, QList<QStringList>{args});
        QVERIFY(!form->isVisible());
        zr::app::setLanguage(Language::Russian);
    }

    void failedRestartKeepsTheProgramInTheOldCaptions() {
        zr::test::GuiHome home;
        auto form = zr::test::makeForm();
        form->show();
        QStringList errors;
        form->languageMenu->startProgram = [](const QStringList&) { return false; };
        form->languageMenu->showError = [&](const QString& t, const QString& m) {
            errors << t << m;
        };
        form->languageMenu->english()->trigger();
        // The message is already English while the window's captions are still Russian: the
        // language changes before the error is shown, and a failed start does not take it back.
        QCOMPARE(errors,
                 (QStringList{"Error",
                              "Failed to restart the application after changing the language."}));
        QVERIFY(form->isVisible());
        QCOMPARE(text(form.get(), "MODBUS1"), QString::fromUtf8("Сохранить Modbus команды"));
        QCOMPARE(zr::app::language(), Language::English);  // texts chosen from now on
        form.reset();  // the end of the run stores the new language as well
        QCOMPARE(QString::fromStdString(
                     zr::platform::IniFile::load(home.settingsFile()).get("COMMON", "Language")),
                 QString("English"));
        zr::app::setLanguage(Language::Russian);
    }
};

QTEST_MAIN(CaptionPassTest)
#include "CaptionPassTest.moc"
