// Ending the program with an unsaved card list or unsaved settings asks first (Save,
// Discard, Cancel), as desktop programs do: closing the window, "Exit" and the language
// switch alike. Save writes the card list to the family's card list file and the
// settings to the device, and the program ends only when that succeeded.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "GuiFixture.h"
#include "SimulatedDevice.h"
#include "UserInput.h"
#include "core/app/Language.h"
#include "core/cards/CardCells.h"
#include "core/platform/IniFile.h"
#include "core/platform/Paths.h"
#include "core/config/UserString.h"
#include "gui/app/LanguageMenu.h"
#include "gui/app/QuitGuard.h"
#include "gui/cards/CardFileMenu.h"
#include "gui/cards/CardListModel.h"
#include "gui/cards/CardTableView.h"
#include "gui/cards/CardsController.h"
#include "gui/cards/CardsPage.h"
#include "gui/config/SettingsController.h"
#include "gui/config/SettingsPage.h"
#include "support/LanguageScope.h"

using namespace zr;
using gui::QuitAnswer;
using test::SimulatedDevice;

namespace {

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The questions the window asked, answered with `answer`.
struct Questions {
    explicit Questions(gui::TForm1& form) {
        form.quitGuard->ask = [this](const QString& title, const QString& text) {
            titles << title;
            texts << text;
            return answer;
        };
    }
    QuitAnswer answer = QuitAnswer::Cancel;
    QStringList titles;
    QStringList texts;
};

// The user presses Enter in the empty table (a card with the defaults) and types its
// name; every key goes straight into the record.
void typeACard(gui::TForm1& form, const QString& name) {
    gui::CardTableView& view = *form.cardsPage->ui.Family;
    view.setFocus();
    const QModelIndex cell = view.model()->index(0, cards::kColName);
    view.setCurrentIndex(cell);
    QTest::keyClick(&view, Qt::Key_Return);
    QApplication::processEvents();
    view.setCurrentIndex(cell);
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(cell));
    QVERIFY(editor);
    QTest::keyClicks(editor, name);
}

std::filesystem::path cardFile(gui::TForm1& form) {
    return form.cardsController->files().defaultFile();
}

}  // namespace

class QuitQuestionTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { app::setLanguage(app::Language::Russian); }

    void cardListEditsAskFirst_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QuitAnswer>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("fileWritten");
        QTest::newRow("Save") << "English" << QuitAnswer::Save << true << true;
        QTest::newRow("Discard") << "Russian" << QuitAnswer::Discard << true << false;
        QTest::newRow("Cancel") << "English" << QuitAnswer::Cancel << false << false;
    }
    void cardListEditsAskFirst() {
        QFETCH(QString, language);
        QFETCH(QuitAnswer, answer);
        QFETCH(bool, closed);
        QFETCH(bool, fileWritten);
        test::LanguageScope keep(app::language());
        test::GuiHome home;
        home.writeSettings("[COMMON]\nLanguage=" + language + "\n");
        auto form = test::makeForm();
        form->show();
        Questions asked(*form);
        asked.answer = answer;
        typeACard(*form, "Ivanov");
        QCOMPARE(form->cardsController->model().size(), 1u);

        form->menu.Exit1->trigger();
        QCOMPARE(asked.texts.size(), 1);
        const QString file = QString::fromStdString(platform::utf8Of(cardFile(*form)));
        const bool english = language == "English";
        QCOMPARE(asked.titles[0],
                 QString::fromUtf8(english ? "Unsaved changes" : "Несохранённые изменения"));
        QVERIFY2(asked.texts[0].contains(
                     QString::fromUtf8(english ? "- the card list (Save writes it to the file %1)"
                                               : "- список карт (будет сохранён в файл %1)")
                         .arg(file)),
                 qPrintable(asked.texts[0]));
        QVERIFY(!asked.texts[0].contains(english ? "settings" : "настройки"));
        QCOMPARE(!form->isVisible(), closed);
        QCOMPARE(std::filesystem::exists(cardFile(*form)), fileWritten);
        if (fileWritten)
            QVERIFY2(contents(cardFile(*form)).find("Ivanov") != std::string::npos,
                     contents(cardFile(*form)).c_str());
        if (closed) return;

        // Still there, still unsaved: the next close asks again.
        asked.answer = QuitAnswer::Discard;
        form->close();
        QCOMPARE(asked.texts.size(), 2);
        QVERIFY(!form->isVisible());
    }

    // Only edits not kept anywhere count: a list saved, read from a file or untouched
    // lets the program end without a question.
    void nothingUnsavedEndsWithoutAQuestion() {
        test::GuiHome home;
        auto form = test::makeForm();
        form->show();
        Questions asked(*form);
        QVERIFY(form->quitGuard->unsavedText().isEmpty());

        typeACard(*form, "Petrov");
        QVERIFY(!form->quitGuard->unsavedText().isEmpty());
        form->menu.SaveCardList1->trigger();  // Ctrl+S
        QVERIFY(std::filesystem::exists(cardFile(*form)));
        QVERIFY(form->quitGuard->unsavedText().isEmpty());

        // An emptied list holds nothing that could be lost.
        form->cardsPage->ui.Button2->click();  // "Clear list"
        QVERIFY(form->quitGuard->unsavedText().isEmpty());
        form->cardsController->files().chooseFile = [&](const gui::FileDialogRequest&) {
            return QString::fromStdString(platform::utf8Of(cardFile(*form)));
        };
        form->menu.N2->trigger();  // open the file saved above
        QCOMPARE(form->cardsController->model().size(), 1u);

        form->close();
        QVERIFY(asked.texts.isEmpty());
        QVERIFY(!form->isVisible());
    }

    // A list that cannot be saved keeps the program open, with the reason in a box.
    void cardListThatCannotBeSavedKeepsTheProgram() {
        test::GuiHome home;
        auto form = test::makeForm();
        form->show();
        Questions asked(*form);
        asked.answer = QuitAnswer::Save;
        QStringList boxes;
        form->cardsController->files().showWarning = [&](const QString&, const QString& text) {
            boxes << text;
        };
        std::filesystem::create_directory(cardFile(*form));  // in the file's way
        typeACard(*form, "Sidorov");
        form->close();
        QCOMPARE(asked.texts.size(), 1);
        QCOMPARE(boxes.size(), 1);
        QVERIFY(form->isVisible());
    }

    // The language switch ends the program too: Cancel keeps it and its language,
    // Save saves, then the program starts anew.
    void languageSwitchAsksFirst() {
        test::LanguageScope keep(app::language());
        test::GuiHome home;
        auto form = test::makeForm();
        form->show();
        Questions asked(*form);
        int starts = 0;
        form->languageMenu->startProgram = [&](const QStringList&) { return ++starts, true; };
        typeACard(*form, "Kuznetsov");

        form->languageMenu->english()->trigger();
        QCOMPARE(asked.texts.size(), 1);
        QCOMPARE(starts, 0);
        QCOMPARE(app::language(), app::Language::Russian);
        QVERIFY(form->languageMenu->russian()->isChecked());
        QVERIFY(form->isVisible());
        QVERIFY(!std::filesystem::exists(home.settingsFile()));

        asked.answer = QuitAnswer::Save;
        form->languageMenu->english()->trigger();
        QCOMPARE(asked.texts.size(), 2);  // asked once more, not again by the closing window
        QCOMPARE(starts, 1);
        QVERIFY(std::filesystem::exists(cardFile(*form)));
        QVERIFY(!form->isVisible());
        QCOMPARE(QString::fromStdString(
                     platform::IniFile::load(home.settingsFile()).get("COMMON", "Language")),
                 QString("English"));
    }

    // The settings page as read from the device counts as saved; an edit does not, and
    // Save writes it to the device before the program ends.
    void settingsEditsAskAndSaveToTheDevice_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QuitAnswer>("answer");
        QTest::newRow("reader, Save") << 63 << QuitAnswer::Save;
        QTest::newRow("reader, Discard") << 63 << QuitAnswer::Discard;
        QTest::newRow("fuel controller, Save") << 53 << QuitAnswer::Save;
        QTest::newRow("fuel controller, Cancel") << 53 << QuitAnswer::Cancel;
    }
    void settingsEditsAskAndSaveToTheDevice() {
        QFETCH(int, type);
        QFETCH(QuitAnswer, answer);
        test::GuiHome home;
        SimulatedDevice sim(static_cast<std::uint8_t>(type));
        auto form = test::openDeviceWindow(home, app::Language::English);
        test::ConnectionWatch connected(*form);
        QVERIFY(connected.wait());
        QVERIFY(test::settle(*form));
        Questions asked(*form);
        asked.answer = answer;
        QVERIFY2(form->quitGuard->unsavedText().isEmpty(),
                 qPrintable(form->quitGuard->unsavedText()));

        const auto& s = form->settingsPage->ui;
        const auto before = sim.block();
        const bool fuel = type == 53;
        if (fuel)
            s.edLevel_beg->setText("7");
        else
            test::choose(s.cbErrCard, 2);
        form->close();
        QCOMPARE(asked.texts.size(), 1);
        QVERIFY(asked.texts[0].contains("- the device settings (Save writes them to the device)"));
        QVERIFY(!asked.texts[0].contains("card list"));
        if (answer == QuitAnswer::Cancel) {
            QVERIFY(form->isVisible());
            QVERIFY(test::settle(*form));
            QCOMPARE(sim.block(), before);
            return;
        }
        if (answer == QuitAnswer::Discard) {
            QVERIFY(!form->isVisible());
            QVERIFY(test::settle(*form));
            QCOMPARE(sim.block(), before);
            return;
        }
        // The write runs on the device thread; the window goes when it succeeded.
        QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 5000);
        QVERIFY(test::logText(*form).contains("Configuration written"));
        if (fuel)
            QCOMPARE(std::get<config::FuelConfig>(sim.block()).threshold, std::uint16_t{7});
        else
            QCOMPARE(std::get<config::ReaderConfig>(sim.block()).cards.holdReliability,
                     std::uint8_t{2});
        QCOMPARE(asked.texts.size(), 1);
    }

    // The identifier a fuel controller keeps is a setting like the others: typed and not
    // saved, the end asks, and Save writes it before the window goes.
    void anEditedIdentifierAsksAndIsWritten() {
        test::GuiHome home;
        SimulatedDevice sim(53);
        auto form = test::openDeviceWindow(home, app::Language::English);
        test::ConnectionWatch connected(*form);
        QVERIFY(connected.wait());
        QVERIFY(test::settle(*form));
        Questions asked(*form);
        asked.answer = QuitAnswer::Save;
        QVERIFY2(form->quitGuard->unsavedText().isEmpty(),
                 qPrintable(form->quitGuard->unsavedText()));
        form->settingsPage->ui.teUserString->setText("Pump 7");
        form->close();
        QCOMPARE(asked.texts.size(), 1);
        QVERIFY(asked.texts[0].contains("- the device settings (Save writes them to the device)"));
        QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 5000);
        const auto bytes = sim.device.withMemory([](sim::RegisterMemory& m) {
            return m.bytes(config::kRegUserString, config::kUserStringRegisters);
        });
        QCOMPARE(config::decodeUserString(bytes), std::string("Pump 7"));
    }

    // What the page shows of a device just read is what the device holds, for every
    // type: no question at the end.
    void settingsAsReadAreNotUnsaved_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("roundedValues");
        for (int type : {52, 53, 63, 64, 71, 72}) QTest::addRow("type %d", type) << type << false;
        QTest::newRow("values the fields show rounded") << 53 << true;
    }
    void settingsAsReadAreNotUnsaved() {
        QFETCH(int, type);
        QFETCH(bool, roundedValues);
        test::GuiHome home;
        SimulatedDevice sim(static_cast<std::uint8_t>(type));
        if (roundedValues) {
            auto block = std::get<config::FuelConfig>(sim.block());
            block.conversionFactor = 1.2345678f;
            block.valveCutoff = 0.33333f;
            block.valveMode = 3;  // no entry of its list
            sim.setBlock(block);
        }
        auto form = test::openDeviceWindow(home, app::Language::English);
        test::ConnectionWatch connected(*form);
        QVERIFY(connected.wait());
        QVERIFY(test::settle(*form));
        QVERIFY2(form->quitGuard->unsavedText().isEmpty(),
                 qPrintable(form->quitGuard->unsavedText()));
    }

    // A device that does not take the settings keeps the program open and says why.
    void settingsTheDeviceDidNotTakeKeepTheProgram() {
        test::GuiHome home;
        SimulatedDevice sim(63);
        auto form = test::openDeviceWindow(home, app::Language::English);
        test::ConnectionWatch connected(*form);
        QVERIFY(connected.wait());
        QVERIFY(test::settle(*form));
        Questions asked(*form);
        asked.answer = QuitAnswer::Save;
        test::choose(form->settingsPage->ui.cbErrCard, 1);
        sim.device.faults().silent = true;
        form->close();
        QCOMPARE(asked.texts.size(), 1);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return test::logText(*form).contains(
                    "The program stays open: the settings were not written to the device");
            },
            5000));
        QVERIFY(form->isVisible());
    }
};

QTEST_MAIN(QuitQuestionTest)
#include "QuitQuestionTest.moc"
