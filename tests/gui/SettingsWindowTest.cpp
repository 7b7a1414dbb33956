// The main window and "CR.ini": what a start reads and what the end writes.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "GuiFixture.h"
#include "core/app/Language.h"
#include "core/platform/IniFile.h"
#include "gui/app/LogPanel.h"
#include "gui/cards/CardsPage.h"
#include "gui/config/SettingsPage.h"
#include "gui/services/ProtectionPage.h"

using zr::gui::TForm1;
using zr::platform::IniFile;

// Starts the main window on a fresh home folder, with or without stored settings, checks what the
// widgets took from them, and in several tests ends the window and reads the file back. Each test
// makes its own GuiHome first, writes the settings next and calls makeForm() last, because stored
// values have to be in place before the window starts. Where the written file matters,
// form.reset() comes before IniFile::load(), since ending the window is what saves the values.
// Together the tests fix which values are applied, replaced by a fallback, left alone or written
// again.
class SettingsWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void firstRunGivesDefaultsAndWritesEveryKey() {
        zr::test::GuiHome home;
        auto form = zr::test::makeForm();
        QCOMPARE(form->port.cbBaudRate->currentText(), QString("9600"));
        QCOMPARE(form->port.cbFormatPort->currentIndex(), 0);
        QCOMPARE(zr::app::language(), zr::app::Language::Russian);
        const QString pass = QString::fromStdString((home.documents() / "VURE" / "PASS").string());
        QCOMPARE(form->protectionPage->ui.tePath->text(), pass);
        QCOMPARE(form->passwordFolder(), pass);
        QVERIFY(std::filesystem::is_directory(pass.toStdString()));
        // The position has to be copied now: after form.reset() there is no window left to ask,
        // and the expected MainForm text is built from it.
        const QPoint designed = form->pos();
        form.reset();
        const IniFile ini = IniFile::load(home.settingsFile());
        // MainForm holds the top before the left, then width, height and two flags, so y() fills
        // the first place and x() the second.
        QCOMPARE(QString::fromStdString(ini.get("COMMON", "MainForm")),
                 QString("%1,%2,955,670,0,1").arg(designed.y()).arg(designed.x()));
        // Only the presence of these keys is checked; the key doubles as the failure message,
        // which tells which one is missing.
        for (const auto& [section, key] : {std::pair{"COMUNICATION", "Addr"},
                                           {"COMUNICATION", "BaudIndex"},
                                           {"COMUNICATION", "FormatIndex"},
                                           {"PATHPAROLE", "Path"},
                                           {"COMMON", "Language"}})
            QVERIFY2(ini.has(section, key), key);
        QVERIFY(!ini.has("COMUNICATION", "COM"));  // the port list was empty
        QCOMPARE(QString::fromStdString(ini.get("COMMON", "Language")), QString("Russian"));
    }

    void storedWindowIsAppliedAndNotRewrittenUnchanged() {
        zr::test::GuiHome home;
        // Blanks the program itself never writes: a rewrite would show.
        home.writeSettings("[COMMON]\r\nMainForm=100, 200, 955, 670, 1, 0\r\n");
        auto form = zr::test::makeForm();
        // The stored 100 is the top and 200 the left, so the point is (200, 100). The closing
        // flags 1, 0 go with a ticked card check, rbVRFC and address D0 in both address fields.
        QCOMPARE(form->pos(), QPoint(200, 100));
        QVERIFY(form->cardsPage->ui.cbCheckReadCards->isChecked());
        QVERIFY(form->bar.rbVRFC->isChecked());
        QCOMPARE(form->port.edModbusAddr->text(), QString("D0"));
        QCOMPARE(form->settingsPage->ui.edModBusAddrCR->text(), QString("D0"));
        form.reset();
        // Written afresh, the value would read "100,200,955,670,1,0"; finding the blanks still
        // there proves that an unchanged window leaves the stored text alone.
        QCOMPARE(
            QString::fromStdString(IniFile::load(home.settingsFile()).get("COMMON", "MainForm")),
            QString("100, 200, 955, 670, 1, 0"));
    }

    void storedSizeIsNotAppliedSoItIsWrittenAgain() {
        zr::test::GuiHome home;
        home.writeSettings("[COMMON]\nMainForm=100,200,800,500,0,1\n");
        auto form = zr::test::makeForm();
        // The stored 800 by 500 is ignored while the position is taken. At the end the window's
        // 955,670 therefore differs from the stored text, and the line is replaced, with the other
        // four values as they were.
        QCOMPARE(form->size(), QSize(955, 670));
        QVERIFY(form->bar.rbVEDA->isChecked());
        QCOMPARE(form->port.edModbusAddr->text(), QString("F0"));
        form.reset();
        QCOMPARE(
            QString::fromStdString(IniFile::load(home.settingsFile()).get("COMMON", "MainForm")),
            QString("100,200,955,670,0,1"));
    }

    void shortMainFormChangesNothing() {
        zr::test::GuiHome home;
        // This line has five values instead of six. The fifth is 1, yet the card check stays
        // clear: an incomplete line is not applied in part.
        home.writeSettings("[COMMON]\nMainForm=100,200,955,670,1\n");
        auto form = zr::test::makeForm();
        QVERIFY(!form->cardsPage->ui.cbCheckReadCards->isChecked());
        QVERIFY(form->bar.rbVEDA->isChecked());  // as designed
        QCOMPARE(form->port.edModbusAddr->text(), QString("F0"));
    }

    void portSettingsAndTheirRanges_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("baud");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("address");
        // The address is read as hexadecimal in either case, so "d5" gives 0xD5, and baud index 4
        // selects 115200.
        QTest::newRow("in range") << "BaudIndex=4\nFormatIndex=3\nAddr=d5"
                                  << "115200" << 3 << 0xD5;
        // A bad baud index does not give the same result as an absent one: 7 and -1 lead to 19200,
        // while a missing key leaves 9600. Format and address fall back to 0 and F0 in both
        // situations.
        QTest::newRow("out of range") << "BaudIndex=7\nFormatIndex=9\nAddr=G1"
                                      << "19200" << 0 << 0xF0;
        QTest::newRow("negative") << "BaudIndex=-1\nFormatIndex=-1\nAddr=F"
                                  << "19200" << 0 << 0xF0;
        QTest::newRow("missing") << ""
                                 << "9600" << 0 << 0xF0;
    }
    void portSettingsAndTheirRanges() {
        QFETCH(QString, stored);
        zr::test::GuiHome home;
        home.writeSettings("[COMUNICATION]\n" + stored + "\n");
        auto form = zr::test::makeForm();
        // QTEST fetches the expected value from the named column itself, which is why only
        // "stored" needs QFETCH.
        QTEST(form->port.cbBaudRate->currentText(), "baud");
        QTEST(form->port.cbFormatPort->currentIndex(), "format");
        // The cast matches the column type, as QTEST needs the actual value to have the type the
        // column was declared with.
        QTEST(int(form->deviceAddress()), "address");
    }

    void storedPasswordFolderIsCreated() {
        zr::test::GuiHome home;
        // Neither "Data" nor "Pass" is made here, so the start has to create both levels of the
        // stored path, and it must not create the default folder as well.
        const auto folder = home.path() / "Data" / "Pass";
        home.writeSettings(
            QString("[PATHPAROLE]\nPath=%1\n").arg(QString::fromStdString(folder.string())));
        auto form = zr::test::makeForm();
        QVERIFY(std::filesystem::is_directory(folder));
        QVERIFY(!std::filesystem::exists(home.documents() / "VURE"));
        QCOMPARE(form->protectionPage->ui.tePath->text(), QString::fromStdString(folder.string()));
    }

    void folderChosenWithTePathIsStored() {
        zr::test::GuiHome home;
        auto form = zr::test::makeForm();
        const QString chosen = QString::fromStdString((home.path() / "chosen").string());
        QString offeredStart;
        form->protectionPage->chooseFolder = [&](const QString& start) {
            offeredStart = start;
            return chosen;
        };
        QLineEdit* path = form->protectionPage->ui.tePath;
        const QString before = path->text();
        form->show();
        QTest::mouseClick(path, Qt::LeftButton);
        QCOMPARE(offeredStart, before);
        QCOMPARE(path->text(), chosen);
        QCOMPARE(form->passwordFolder(), chosen);
        form.reset();
        QCOMPARE(
            QString::fromStdString(IniFile::load(home.settingsFile()).get("PATHPAROLE", "Path")),
            chosen);
    }

    void serverSettingsAreKeptAndShown() {
        zr::test::GuiHome home;
        home.writeSettings("[SERVERS]\nSupportEmail=support@example.org\nUpdatePort=2001\n");
        auto form = zr::test::makeForm();
        QCOMPARE(form->servers().supportEmail, std::string("support@example.org"));
        QCOMPARE(form->protectionPage->ui.Label29->text(),
                 QString::fromUtf8("Ключ устройства для отправки на support@example.org"));
        form.reset();
        // The stored section has no UpdateHost, so finding it now shows that missing server keys
        // are added at the end, while the stored port 2001 is kept.
        const IniFile ini = IniFile::load(home.settingsFile());
        QCOMPARE(QString::fromStdString(ini.get("SERVERS", "UpdatePort")), QString("2001"));
        QVERIFY(ini.has("SERVERS", "UpdateHost"));
    }

    // A "CR.ini" that cannot be written is told in the log panel when the window opens,
    // not only on the terminal when it closes.
    void settingsThatCannotBeSavedAreToldInTheLog() {
        zr::test::GuiHome home;
        // A directory at this path makes opening the file for writing fail whatever rights the
        // test runs with; removing write permission would not stop a privileged user.
        std::filesystem::create_directories(home.settingsFile());  // a folder in its place
        auto form = zr::test::makeForm();
        const QString log = form->mLog->toPlainText();
        QVERIFY2(log.contains(QString::fromUtf8("Настройки не будут сохранены: cannot write ") +
                              QString::fromStdString(home.settingsFile().string())),
                 qPrintable(log));
        form.reset();
        // Closing must also leave the obstacle as it was, neither deleting the folder nor putting
        // a file in its place.
        QVERIFY(std::filesystem::is_directory(home.settingsFile()));
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "SettingsWindowTest.moc"
