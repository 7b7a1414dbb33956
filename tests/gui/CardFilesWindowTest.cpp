// The card list's file commands in the window: the family's file in the program folder,
// chosen files with their dialogs and endings, appending, text lists and the server
// software's list, in both languages; missing and empty files change nothing.
#include <QAction>
#include <QComboBox>
#include <QTextEdit>
#include <QtTest>
#include <fstream>

#include "GuiFixture.h"
#include "SimulatedDevice.h"
#include "core/app/Language.h"
#include "core/cards/CardCells.h"
#include "core/cards/CardNumber.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Cp1251.h"
#include "gui/app/LogPanel.h"
#include "gui/cards/CardFileMenu.h"
#include "gui/cards/CardListModel.h"
#include "gui/cards/CardsController.h"
#include "gui/cards/CardTransferControl.h"
#include "gui/cards/CardsPage.h"
#include "gui/config/SettingsPage.h"
#include "support/SampleCards.h"

using namespace zr;
using cards::TInfoRow;

namespace {

// A window whose dialogs answer with the names a test gives and whose error boxes are
// recorded.
struct Window {
    // The settings must be written before makeForm(), which reads them. The callbacks are set
    // before any menu command runs, so no real dialog can block the test. They hold the address of
    // this object, so a Window has to stay where it was built.
    explicit Window(const char* language, const test::GuiHome& home, bool fuel = true) {
        // The last number of MainForm chooses the family: 0 the fuel controller, 1 the reader.
        home.writeSettings(QString("[COMMON]\r\nLanguage=%1\r\nMainForm=0,0,955,670,0,%2\r\n")
                               .arg(language)
                               .arg(fuel ? 0 : 1));
        form = test::makeForm();
        form->show();
        // Each request is recorded, even one that gets no name. Names are used up from the front,
        // so a test adds one for every dialog it expects; with none left the empty string stands
        // for a cancelled dialog.
        files().chooseFile = [this](const gui::FileDialogRequest& r) {
            requests.push_back(r);
            return answers.empty() ? QString() : answers.takeFirst();
        };
        files().showWarning = [this](const QString&, const QString& text) { boxes << text; };
    }
    gui::CardFileMenu& files() { return form->cardsController->files(); }
    gui::CardListModel& model() { return *form->cardsPage->cardList; }
    QString log() { return form->mLog->toPlainText(); }

    std::unique_ptr<gui::TForm1> form;
    QStringList answers;
    std::vector<gui::FileDialogRequest> requests;
    QStringList boxes;
};

// Three cards. The tests rely on the first having number 6011168, which is 5bb920 in hexadecimal
// and 091.47392 in the dotted form, and the third having number 42.
cards::CardList fuelCards() {
    return test::sampleFuelCards();
}

std::string readBytes(const std::filesystem::path& path) {
    std::string bytes;
    platform::readWholeFile(path, bytes);
    return bytes;
}

}  // namespace

// The tests trigger the menu's actions and then look at the model, the log, the recorded boxes and
// the files on disk. Every GuiHome is declared before the windows that use it, so a window is
// destroyed while its home still exists.
class CardFilesWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each test function. The language is shared by the whole run, so without this a
    // test that ends in English would change the texts the next one expects.
    void init() { app::setLanguage(app::Language::Russian); }

    // A file saved in Russian means the same opened in English, and the other way round.
    void chosenFilesRoundTripBetweenTheLanguages() {
        test::GuiHome home;
        const QString path = QString::fromStdString((home.path() / "list.CSV").string());
        {
            Window ru("Russian", home);
            ru.model().replaceList(fuelCards());
            ru.answers << path;
            ru.form->menu.SaveCards1->trigger();
            QCOMPARE(ru.requests.size(), 1u);
            QVERIFY(ru.requests[0].save);
            QCOMPARE(ru.requests[0].title, QString("Сохранить список водителей"));
            QVERIFY(ru.requests[0].proposed.endsWith("/CardListVURE.csv"));
            QVERIFY(ru.requests[0].filter.startsWith("CardListVURE files ("));
            // The message names the whole path of the file written.
            QVERIFY(
                ru.log().contains("Сохранили 3 карт в " +
                                  QString::fromStdString((home.path() / "list.CSV.csv").string())));
        }
        QVERIFY(!std::filesystem::exists(home.path() / "list.CSV"));
        const auto saved = home.path() / "list.CSV.csv";  // the ending is compared case-sensitively
        // The file is written in code page 1251, so its bytes are converted before the search for
        // UTF-8 text. The words found show that status and type are stored as words of the
        // language in force, not as numbers.
        QVERIFY(platform::cp1251ToUtf8(readBytes(saved)).find("Заблок.;Брелок;") !=
                std::string::npos);

        app::setLanguage(app::Language::English);
        Window en("English", home);
        en.answers << QString::fromStdString(saved.string());
        en.form->menu.N2->trigger();
        QCOMPARE(en.requests[0].title, QString("Open driver list"));
        // The file holds Russian words for status and type, yet an English window must read the
        // same values from them. Only the title row is taken over as text; the cells are shown in
        // English again.
        QCOMPARE(en.model().list(), fuelCards());
        QVERIFY(en.log().contains("Read 3 cards"));
        // The file's title row is what the table shows now.
        QCOMPARE(en.model().headerData(cards::kColNumber, Qt::Horizontal).toString(),
                 QString("Номер карты"));
        QCOMPARE(en.model().index(0, cards::kColStatus).data().toString(), QString("Blocked"));

        // The way back: the English window saves and a Russian one reads. This name already ends
        // in ".csv", so nothing is added to it and the same path opens the file below, unlike
        // "list.CSV" above.
        en.answers << QString::fromStdString((home.path() / "english.csv").string());
        en.form->menu.SaveCards1->trigger();
        app::setLanguage(app::Language::Russian);
        Window ru("Russian", home);
        ru.answers << QString::fromStdString((home.path() / "english.csv").string());
        ru.form->menu.N2->trigger();
        QCOMPARE(ru.model().list(), fuelCards());
    }

    void defaultFileOfTheFamilyInTheProgramFolder() {
        test::GuiHome home;
        // With false the window works for the card reader, whose file is CardListROZU.csv; the
        // fuel controller's is CardListVURE.csv.
        Window w("Russian", home, false);
        w.model().replaceList(fuelCards());
        w.form->menu.SaveCardList1->trigger();
        QVERIFY(std::filesystem::exists(home.path() / "CardListROZU.csv"));
        QVERIFY(
            w.log().contains("Сохранили 3 карт в " +
                             QString::fromStdString((home.path() / "CardListROZU.csv").string())));
        w.model().clear();
        w.form->menu.OpenCardList1->trigger();
        QVERIFY(w.log().contains("Считали 3 карт"));
        // A card reader's list has no category, limit or mode.
        QCOMPARE(w.model().list()[0].limit, 0);
        QCOMPARE(w.model().list()[0].mode, 0);
        QCOMPARE(w.model().list()[0].number, 6011168u);
        // The commands for the family's own file use its fixed name and open no dialog, neither
        // for saving nor for opening.
        QVERIFY(w.requests.empty());
    }

    void missingAndEmptyFilesChangeNothing() {
        test::GuiHome home;
        Window w("English", home);
        app::setLanguage(app::Language::English);
        w.model().replaceList(fuelCards());
        w.form->menu.OpenCardList1->trigger();  // no CardListVURE.csv in the program folder
        QCOMPARE(w.boxes.size(), 1);
        QVERIFY(w.boxes[0].startsWith("Cannot open file"));
        w.answers << QString::fromStdString((home.path() / "nowhere.csv").string());
        w.form->menu.N2->trigger();
        QCOMPARE(w.boxes.last(), QString("File does not exist"));
        // The temporary stream creates the file and closes it at the end of the statement, leaving
        // zero bytes on disk before the command reads it.
        std::ofstream(home.path() / "empty.csv").flush();
        w.answers << QString::fromStdString((home.path() / "empty.csv").string());
        w.form->menu.N7->trigger();
        QCOMPARE(w.boxes.last(), QString("File is empty"));
        w.form->menu.N2->trigger();  // a cancelled dialog
        // Three failures gave one box each: the missing default file, the missing chosen file and
        // the empty one. The cancelled dialog adds none.
        QCOMPARE(w.boxes.size(), 3);
        QCOMPARE(w.model().list(), fuelCards());
    }

    void appendAddsTheFilesCardsAfterTheList() {
        test::GuiHome home;
        Window w("Russian", home);
        w.model().replaceList(fuelCards());
        const QString three = QString::fromStdString((home.path() / "three.csv").string());
        w.answers << three;
        w.form->menu.SaveCards1->trigger();
        cards::CardList ten(10);
        ten[0].extra = 0x5A;  // from the device: appending keeps it
        w.model().replaceList(ten);
        w.answers << three;
        w.form->menu.N7->trigger();
        QCOMPARE(w.requests.back().title, QString("Добавить в список водителей"));
        // Ten rows and three from the file make 13, so the file's first card stands at index 10.
        QCOMPARE(w.model().size(), 13u);
        QCOMPARE(w.model().list()[0].extra, 0x5A);
        QCOMPARE(w.model().list()[10], fuelCards()[0]);
        w.model().clear();
        w.answers << three;
        w.form->menu.N7->trigger();
        QCOMPARE(w.model().list(), fuelCards());  // the blank row does not stay in front

        // Two places are left for three cards: the list is filled up to kMaxCards and the file's
        // last card is left out.
        w.model().replaceList(cards::CardList(cards::kMaxCards - 2));
        w.answers << three;
        w.form->menu.N7->trigger();
        QCOMPARE(w.model().size(), cards::kMaxCards);
    }

    void textListReplacesTheList() {
        test::GuiHome home;
        Window w("Russian", home);
        w.form->settingsPage->ui.cbCardFormat->setCurrentIndex(1);  // "Десятичный с точкой"
        const auto path = home.path() / "cards.txt";
        std::ofstream(path, std::ios::binary)
            << platform::utf8ToCp1251("Кузнецов;1;0;1;500;2;091.47392\r\n\n");
        w.answers << QString::fromStdString(path.string());
        w.form->menu.txtVRFC1->trigger();
        QCOMPARE(w.requests[0].title, QString("Открыть файл .txt"));
        QVERIFY(w.requests[0].proposed.endsWith("/CardList.txt"));
        QCOMPARE(w.model().size(), 1u);  // the empty line holds no card
        // The dotted number is read as 91 * 65536 + 47392 = 6011168. Fields not named here have
        // their default values, so the comparison also covers what the line does not set.
        QCOMPARE(w.model().list()[0], (TInfoRow{.status = 1,
                                                .cardType = 1,
                                                .name = "Кузнецов",
                                                .limit = 500,
                                                .mode = 2,
                                                .number = 6011168,
                                                .format = 2}));
        // Reading a text list also sets the device's card count, here to the one card read.
        QCOMPARE(w.form->cardsController->device().deviceCardCount, 1u);
        QVERIFY(w.log().contains("Чтение списка из файла"));

        std::ofstream(path, std::ios::trunc).flush();
        w.answers << QString::fromStdString(path.string());
        w.form->menu.txtVRFC1->trigger();
        QVERIFY(w.log().contains("Файл пустой"));
        // The empty file is reported in the log, and the card read before stays in the list.
        QCOMPARE(w.model().size(), 1u);
    }

    // A list with unsaved edits gives way to a file's cards only when the user says so,
    // whichever way the file is opened; a list without edits is replaced unasked.
    void openingAFileOverUnsavedEditsAsksFirst() {
        test::GuiHome home;
        Window w("English", home);
        QStringList questions;
        bool replace = false;
        // The lambda reads replace by reference, so the loop changes the user's answer between two
        // openings without setting the callback again.
        w.form->cardsController->transfer().askYesNo = [&](const QString& caption,
                                                           const QString& question) {
            questions << caption + ": " + question;
            return replace;
        };
        const auto csv = home.path() / "list.csv";
        QVERIFY(platform::writeFileAtomically(
            csv, cards::writeCardListFile(cards::cardColumnTitles(), fuelCards())));
        const auto txt = home.path() / "cards.txt";
        std::ofstream(txt, std::ios::binary) << "Smith;1;0;1;500;2;5bb920\r\n";
        std::ofstream(home.path() / "CardListPRO.csv") << "Smith;5bb920\r\n";
        // Each way of opening is a name for the failure message and a call. The first two queue a
        // file name on every call because the dialog uses it up; the third reads its fixed file in
        // the program folder.
        const struct {
            const char* name;
            std::function<void()> open;
        } ways[] = {
            {"card list file",
             [&] {
                 w.answers << QString::fromStdString(csv.string());
                 w.form->menu.N2->trigger();
             }},
            {"text list",
             [&] {
                 w.answers << QString::fromStdString(txt.string());
                 w.form->menu.txtVRFC1->trigger();
             }},
            {"server software list", [&] { w.form->menu.Open1->trigger(); }},
        };
        const cards::CardList typed{{.name = "typed", .number = 77, .format = 0}};
        for (const auto& way : ways) {
            questions.clear();
            // Loading an empty list first removes what the previous way left behind. The append
            // then makes an unsaved edit, and the list is exactly the typed card, without a blank
            // row before it.
            w.model().loadList({});
            w.model().append(typed);
            QVERIFY2(w.model().hasUnsavedEdits(), way.name);
            replace = false;
            way.open();
            QCOMPARE(questions,
                     QStringList{"Open list: The card list has unsaved changes. Replace it with "
                                 "the cards from the file?"});
            QCOMPARE(w.model().list(), typed);
            // The same file is opened three times. The refusal keeps the edits and their unsaved
            // state, so the second opening asks again, and the agreement replaces the list. The
            // third finds nothing unsaved, so the count of questions stays at 2.
            replace = true;
            way.open();
            QCOMPARE(questions.size(), 2);
            QVERIFY2(w.model().list() != typed, way.name);
            QVERIFY2(!w.model().hasUnsavedEdits(), way.name);
            way.open();  // nothing unsaved now: no question
            QCOMPARE(questions.size(), 2);
        }
    }

    // Every import leaves out a row whose number cannot be read and names it, with its
    // line, in one red line: no card 0 that the file does not hold.
    void unreadableNumbersAreLeftOutAndNamed() {
        test::GuiHome home;
        Window w("English", home, false);
        app::setLanguage(app::Language::English);
        const QColor red(Qt::red);
        w.form->settingsPage->ui.cbCardFormat->setCurrentIndex(2);  // hexadecimal

        const auto txt = home.path() / "cards.txt";
        std::ofstream(txt, std::ios::binary) << "a;x;0x5bb920\r\nb;x;5bb920\r\nc;x;0\r\n";
        w.answers << QString::fromStdString(txt.string());
        w.form->menu.txtVRFC1->trigger();
        QCOMPARE(w.model().size(), 2u);
        QCOMPARE(w.model().list()[0].number, 6011168u);
        QCOMPARE(w.model().list()[1].number, 0u);  // the file's own 0
        const QString textLine(
            "Rows with an unreadable card number skipped (1): line 1 \"0x5bb920\"");
        // logLines gives one colour for each log line with this text, so a list of one red demands
        // that the message appears once and in red.
        QCOMPARE(test::logLines(*w.form, textLine), QList<QColor>{red});

        std::ofstream(home.path() / "CardListROZU.csv", std::ios::binary)
            << "Status;Type;Name;Card number;Format;Category;Mode;Limit\r\n"
               "Allowed;Card;one;001.99999;Decimal with dot;Driver;One-time;0\r\n"
               "Allowed;Card;two;000.00007;Decimal with dot;Driver;One-time;0\r\n"
               "Allowed;Card;three;12z;Decimal;Driver;One-time;0\r\n";
        w.form->menu.OpenCardList1->trigger();
        QCOMPARE(w.model().size(), 1u);
        QCOMPARE(w.model().list()[0].number, 7u);
        QCOMPARE(test::logLines(*w.form,
                                "Rows with an unreadable card number skipped (2): line 2 "
                                "\"001.99999\", line 4 \"12z\""),
                 QList<QColor>{red});

        std::ofstream(home.path() / "CardListPRO.csv", std::ios::binary)
            << "Ivanov;5bb920\r\nPetrov;0x12\r\n";
        w.form->menu.Open1->trigger();
        QCOMPARE(w.model().size(), 1u);
        QCOMPARE(test::logLines(*w.form,
                                "Rows with an unreadable card number skipped (1): line 2 "
                                "\"0x12\""),
                 QList<QColor>{red});

        // Appending takes the readable rows of the file after the list.
        w.answers << QString::fromStdString((home.path() / "CardListROZU.csv").string());
        w.form->menu.N7->trigger();
        QCOMPARE(w.model().size(), 2u);
        QCOMPARE(w.model().list()[1].number, 7u);
        // The same file gave the same message when it was opened above, so the log now holds it
        // twice.
        QCOMPARE(test::logLines(*w.form,
                                "Rows with an unreadable card number skipped (2): line 2 "
                                "\"001.99999\", line 4 \"12z\"")
                     .size(),
                 2);
    }

    // The list's numbers are hexadecimal by its definition: it reads back whatever the
    // device's card number output.
    void serverSoftwareListRoundTripInEveryDefaultFormat() {
        // Item 2, hexadecimal, is left to the next test. Each pass has its own GuiHome, so it
        // cannot read a file that an earlier pass exported.
        for (int item : {0, 1, 3}) {  // decimal, dotted, decimal with the maker's code
            test::GuiHome home;
            Window w("Russian", home);
            w.form->settingsPage->ui.cbCardFormat->setCurrentIndex(item);
            cards::CardList list = fuelCards();
            // In hexadecimal this number is written with decimal digits only. Read as decimal it
            // would become 123456 instead of 1193046, so this row shows that the chosen output
            // format does not affect the reading.
            list.push_back({.name = "digits", .number = 0x123456, .format = 0});
            w.model().replaceList(list);
            w.form->menu.Save1->trigger();
            w.model().clear();
            w.form->menu.Open1->trigger();
            QCOMPARE(w.model().size(), list.size());
            for (std::size_t i = 0; i < list.size(); ++i) {
                QCOMPARE(w.model().list()[i].number, list[i].number);
                // The format does not come back from the file: every row gets the one that belongs
                // to the item chosen in the settings.
                QCOMPARE(w.model().list()[i].format, cards::defaultCardFormat(item, 52));
            }
        }
    }

    void serverSoftwareListRoundTrip() {
        test::GuiHome home;
        Window w("Russian", home);
        w.form->settingsPage->ui.cbCardFormat->setCurrentIndex(
            2);  // hexadecimal: the export reads back
        w.model().replaceList(fuelCards());
        w.form->menu.Save1->trigger();
        QVERIFY(
            w.log().contains("Сохранили 3 карт в " +
                             QString::fromStdString((home.path() / "CardListPRO.csv").string())));
        w.model().clear();
        w.form->menu.Open1->trigger();
        QVERIFY(w.log().contains("Считали 3 карт"));
        QCOMPARE(w.model().size(), 3u);
        QCOMPARE(w.model().list()[0].name, fuelCards()[0].name);
        QCOMPARE(w.model().list()[0].number, 6011168u);
        // The stored format is not the index in the settings list: item 2 gives format 1 here,
        // while item 1 gives format 2 in the text list test.
        QCOMPARE(w.model().list()[0].format, 1);
        QCOMPARE(w.model().list()[0].status, 1);
        QCOMPARE(w.model().list()[2].number, 42u);

        // Written by other software with commas: recognised until this run has exported.
        test::GuiHome other;
        // The window above has already exported in this same process, so what an export changes
        // must belong to the window: a new one still recognises commas. Its card format is left as
        // it is, and "abc" is read as 0xABC all the same.
        Window fresh("Russian", other);
        std::ofstream(other.path() / "CardListPRO.csv") << "Ivanov,5bb920\r\nPetrov,abc\r\n";
        fresh.form->menu.Open1->trigger();
        QCOMPARE(fresh.model().list()[1].name, std::string("Petrov"));
        QCOMPARE(fresh.model().list()[1].number, 0xABCu);
    }
};

QTEST_MAIN(CardFilesWindowTest)
#include "CardFilesWindowTest.moc"
