// Production mode on the magnetic-tag reader, through the window with a simulated reader
// behind it and a production database on the loopback address; and the help menu.
// ZR_GUI_SHOTS=DIR keeps pictures of the settings page in production mode.
#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "SimulatedDevice.h"
#include "UserInput.h"
#include "gui/app/HelpMenu.h"
#include "gui/config/SettingsPage.h"
#include "gui/widgets/Indicator.h"
#include "gui/widgets/Panel.h"
#include "sim/DeviceRegisters.h"
#include "sim/TagBehaviour.h"
#include "support/TestHttpServer.h"

using namespace zr;
using test::shown;
using test::SimulatedDevice;

namespace {

// Follows a tag number from the number field into a simulated reader's register, back to the
// window and out as requests to a loopback HTTP server, and also checks the help download. init()
// gives every run a new home folder and server, and openProductionWindow() writes the settings,
// shows the window and waits for the reader. A SimulatedDevice has to be made before that call,
// because its constructor offers the port to the window. Device, window and server work at their
// own pace, so results that arrive later are awaited with a timeout before anything that depends
// on them is compared.
const QColor kGreen(0, 128, 0);
const QColor kSilver(192, 192, 192);
const char* const kHelpPath = "/public-docs/peripheral/conf/Help_RIDI_Duru_RUZE_Rade.chm";

// Reads the number held by the device itself, so a test can tell a finished write from one that is
// merely shown in the window.
std::uint16_t tagRegister(SimulatedDevice& sim) {
    return sim.device.withMemory([](sim::RegisterMemory& m) { return m.word(sim::kRegTagId); });
}

// Receives what the window asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
  public:
    // The handler is set for the whole process and calls the slot by its name, so open() must
    // remain a slot taking a QUrl.
    OpenedUrls() { QDesktopServices::setUrlHandler("file", this, "open"); }
    // Without this, Qt would go on directing file URLs to a destroyed object.
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> urls;
  public slots:
    void open(const QUrl& url) { urls << url; }
};

}  // namespace

class TagWriteWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::GuiHome> home_;
    std::unique_ptr<test::TestHttpServer> server_;

    // The window in production mode ("write" on the command line) in `language`, with
    // the loopback server as help server and production database.
    std::unique_ptr<gui::TForm1> openProductionWindow(const QString& language,
                                                      std::string reportHost = {}) {
        // An empty reportHost means that server_ takes the reports too; passing another address
        // separates the reports from the help server.
        writeSettings(language, reportHost.empty() ? server_->address() : reportHost);
        app::StartOptions options;
        options.writeMode = true;
        auto form = std::make_unique<gui::TForm1>(options, std::make_unique<gui::SessionHooks>());
        test::ConnectionWatch connected(*form);
        form->show();
        // QVERIFY returns without a value and cannot be used in this function, so a missing
        // connection is passed on as null and each caller checks the pointer.
        if (!connected.wait()) return nullptr;
        return form;
    }

    // The three values go into one arg() call, which replaces the markers in a single pass, so a
    // percent sign inside a value is not taken for a marker. BaudIndex=4 is 115200, the speed of
    // the simulated line.
    void writeSettings(const QString& language, const std::string& reportHost) {
        home_->writeSettings(QString("[COMMON]\r\nLanguage=%1\r\n[COMUNICATION]\r\nBaudIndex=4\r\n"
                                     "[SERVERS]\r\nHelpHost=%2\r\nReportHost=%3\r\n")
                                 .arg(language, QString::fromStdString(server_->address()),
                                      QString::fromStdString(reportHost)));
    }

    static void saveShot(gui::TForm1& form, const QString& name) {
        const QString shots = qEnvironmentVariable("ZR_GUI_SHOTS");
        if (shots.isEmpty()) return;
        QDir().mkpath(shots);
        // The settings page is brought to the front and pending events are run first, so that the
        // picture shows that page in its current state.
        form.pcCardControl->setCurrentWidget(form.settingsPage);
        QApplication::processEvents();
        form.grab().save(QString("%1/%2.png").arg(shots, name));
    }

  private slots:
    void init() {
        home_ = std::make_unique<test::GuiHome>();
        // Keeps a proxy set in the environment from receiving the requests meant for the loopback
        // server.
        qputenv("no_proxy", "127.0.0.1");
        server_ = std::make_unique<test::TestHttpServer>();
        server_->answer("/prog.ashx", 200, "OK");
    }
    // Runs after each test and each data row, also after a failed check. The language is shared by
    // the whole process, so an English run would otherwise carry over into the next test.
    void cleanup() {
        qunsetenv("no_proxy");
        server_.reset();
        home_.reset();
        app::setLanguage(app::Language::Russian);
    }

    void automaticWritingWithIncrement_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("Russian") << "Russian";
        QTest::newRow("English") << "English";
    }
    void automaticWritingWithIncrement() {
        QFETCH(QString, language);
        // Declared before the window, so the window is destroyed first and never outlives the
        // device it talks to.
        SimulatedDevice sim(71);
        auto form = openProductionWindow(language);
        QVERIFY(form);
        const auto& s = form->settingsPage->ui;
        QVERIFY(shown(s.gbIdWrite) && shown(s.pId_M) && shown(s.lbId_M));
        QVERIFY(!shown(s.btSaveConfig) && !shown(s.gpPortSetup));
        QCOMPARE(s.pPre_Id->text(), QString("79"));
        QCOMPARE(s.shIdOk->colour(), kSilver);
        QTRY_COMPARE_WITH_TIMEOUT(s.pId_M->text(), QString("79  - - - - -"), 5000);

        // Selecting the old text makes the typed digits replace it instead of adding to it.
        s.teId_Wr->selectAll();
        QTest::keyClicks(s.teId_Wr, "00007");
        s.cbIncrement->click();
        s.cbAutoWrite->click();
        QVERIFY(!s.btId_M_write->isEnabled());
        QVERIFY(s.cbAutoWrite->font().bold());

        // Nothing is clicked from here on: with cbAutoWrite set, the arrival of the tag alone must
        // lead to the write, and "00007" reaches the register as 7.
        sim::presentTag(sim.device);
        QTRY_COMPARE_WITH_TIMEOUT(tagRegister(sim), std::uint16_t{7}, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(s.pId_M->text(), QString("79 00007"), 5000);
        QCOMPARE(s.shIdOk->colour(), kGreen);
        saveShot(*form, "TagWrite-" + language);

        sim::removeTag(sim.device);
        QTRY_COMPARE_WITH_TIMEOUT(s.teId_Wr->text(), QString("00008"), 5000);
        QCOMPARE(s.shIdOk->colour(), kSilver);
        QVERIFY(server_->waitForRequests(3));
        // The same Russian text is expected in the English row too, so this log line does not
        // follow the window's language.
        QTRY_VERIFY_WITH_TIMEOUT(test::logText(*form).contains("Прошивающий: "), 5000);
        const auto seen = server_->requests();
        // One written tag gives three requests. SERIAL joins the prefix 79 and the five digits
        // 00007, and the wait for three requests above is what makes seen[0] and seen[2] valid.
        QVERIFY(QString::fromStdString(seen[0].target)
                    .startsWith("/prog.ashx?SERIAL=7900007&EXECUTOR="));
        QVERIFY(QString::fromStdString(seen[2].target)
                    .endsWith("&STATE=1&FLAGCHECK=00000001&FLAGRESULT=00000001"));

        s.cbAutoWrite->click();
        QVERIFY(s.btId_M_write->isEnabled());
        QVERIFY(!s.cbAutoWrite->font().bold());
    }

    void writingByHandAndTheNumberField() {
        SimulatedDevice sim(71);
        auto form = openProductionWindow("English");
        QVERIFY(form);
        const auto& s = form->settingsPage->ui;
        // The field keeps numbers between 1 and 65535, the most a 16-bit register holds: 99999
        // becomes 65535 and 00000 becomes 00001. The letter in 12x3 is dropped. The order matters,
        // since the last case leaves 00041 in the field for the write below.
        const struct {
            const char* typed;
            const char* shown;
        } cases[] = {{"99999", "65535"}, {"00000", "00001"}, {"12x3", "123"}, {"00041", "00041"}};
        for (const auto& c : cases) {
            s.teId_Wr->clear();
            QTest::keyClicks(s.teId_Wr, c.typed);
            QCOMPARE(s.teId_Wr->text(), QString(c.shown));
        }
        s.cbIncrement->click();
        s.btId_M_write->click();  // no tag yet: nothing is written
        QVERIFY(test::settle(*form));  // the press is handled before a tag comes
        sim::presentTag(sim.device);
        QTRY_VERIFY_WITH_TIMEOUT(
            test::logText(*form).contains("Считана магнитная метка <- 78 00000"), 5000);
        QVERIFY(test::settle(*form));
        // Still 0 after the tag was read and the posted jobs have run: the earlier press was not
        // saved up for the next tag.
        QCOMPARE(tagRegister(sim), std::uint16_t{0});

        // This press finds a tag, so 41 is written, and the increment moves the field on to 00042
        // while the panel shows the number just written.
        s.btId_M_write->click();
        QTRY_COMPARE_WITH_TIMEOUT(tagRegister(sim), std::uint16_t{41}, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(s.teId_Wr->text(), QString("00042"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(s.pId_M->text(), QString("79 00041"), 5000);
        QVERIFY(server_->waitForRequests(3));
    }

    // The production database must never miss a tag: reports still waiting when the
    // window closes are kept in the program folder and go out first at the next start.
    void reportsLeftAtExitGoOutAtTheNextStart() {
        const auto pending = home_->path() / "PendingReports.txt";
        {
            test::SilentServer silent;
            SimulatedDevice sim(71);
            auto form = openProductionWindow("English", silent.address());
            QVERIFY(form);
            const auto& s = form->settingsPage->ui;
            s.teId_Wr->clear();
            QTest::keyClicks(s.teId_Wr, "00041");
            sim::presentTag(sim.device);
            QTRY_VERIFY_WITH_TIMEOUT(test::logText(*form).contains("Считана магнитная метка"),
                                     5000);
            QVERIFY(test::settle(*form));
            s.btId_M_write->click();
            // The window may be closed only after the write has reached the tag, as otherwise
            // there might be no report to keep.
            QTRY_COMPARE_WITH_TIMEOUT(tagRegister(sim), std::uint16_t{41}, 5000);
            form.reset();  // its registration still waits for the silent server
        }
        QVERIFY(std::filesystem::exists(pending));
        // The reports were addressed to the silent server, so any request here would have gone to
        // the wrong host.
        QVERIFY(server_->requests().empty());

        // The next start, in any mode and with no device: the reports go out first.
        writeSettings("English", server_->address());
        auto form = test::makeForm();
        form->show();
        QVERIFY(server_->waitForRequests(3));
        const auto seen = server_->requests();
        // Exactly three requests, the same as for a tag reported at once: none was lost at the
        // exit and none is sent twice.
        QCOMPARE(seen.size(), std::size_t{3});
        for (const auto& r : seen)
            QVERIFY(QString::fromStdString(r.target).startsWith("/prog.ashx?SERIAL=7900041&"));
        // The file has to go once its reports are delivered, or a later start would find them
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(!std::filesystem::exists(pending), 5000);
        // The count is of tags, so the three requests of tag 00041 are logged as 1.
        QTRY_VERIFY_WITH_TIMEOUT(
            test::logText(*form).contains("Sending the reports left from the last run, tags: 1"),
            5000);
    }

    void helpMenu() {
        // Made before the window, so the handler is in place for its whole life and no real viewer
        // is started.
        OpenedUrls opened;
        // No device session is needed here; the settings name the help server.
        home_->writeSettings(QString("[COMMON]\r\nLanguage=English\r\n[SERVERS]\r\nHelpHost=%1\r\n")
                                 .arg(QString::fromStdString(server_->address())));
        auto form = test::makeForm();
        form->show();
        // The download is stored in the program folder under the last part of kHelpPath.
        const auto help = home_->path() / "Help_RIDI_Duru_RUZE_Rade.chm";

        // With no help file on disk yet, N6 only logs the advice to fetch it and opens nothing.
        form->menu.N6->trigger();
        QVERIFY(test::logText(*form).contains("Update the help file from the server"));
        QVERIFY(opened.urls.isEmpty());

        server_->answer(kHelpPath, 200, "manual");
        // The spy must exist before the download starts, or a quick finish could be missed and the
        // wait below would time out.
        QSignalSpy finished(form->helpMenu, &gui::HelpMenu::downloadFinished);
        form->menu.N8->trigger();
        // The download runs on after trigger() returns, and the disabled entry keeps a second one
        // from being started meanwhile.
        QVERIFY(!form->menu.N8->isEnabled());
        QVERIFY(finished.wait(10000));
        QVERIFY(form->menu.N8->isEnabled());
        QVERIFY(test::logText(*form).contains("Update completed successfully"));
        std::ifstream in(help, std::ios::binary);
        QCOMPARE(std::string(std::istreambuf_iterator<char>(in), {}), std::string("manual"));

        // The same entry now finds the file and opens it, and the single URL in the list also
        // confirms that the first press added none.
        form->menu.N6->trigger();
        QCOMPARE(opened.urls,
                 QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(help.string()))});
    }
};

QTEST_MAIN(TagWriteWindowTest)
#include "TagWriteWindowTest.moc"
