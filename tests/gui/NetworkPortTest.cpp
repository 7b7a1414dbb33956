// The window on a line reached over the network: a simulated device behind Debian's
// ser2net, its address typed into the port box as a user would, the server killed and
// started again, the address kept in "CR.ini" for the next run.
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QtTest>
#include <memory>

#include "GuiFixture.h"
#include "SimulatedDevice.h"
#include "gui/config/SettingsPage.h"
#include "gui/widgets/Panel.h"
#include "support/DelayProxy.h"
#include "support/Ser2net.h"

using namespace zr;
using test::SimulatedDevice;

namespace {

// Types `text` into the port box and presses Enter, as the keyboard reaches the box (which
// hands the keys to its line).
void typePort(gui::TForm1& form, const QString& text) {
    QComboBox* box = form.port.cbListComPorts;
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

bool logHas(gui::TForm1& form, const QString& text) {
    return test::logText(form).contains(text);
}

}  // namespace

class NetworkPortTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::GuiHome> home_;
    QStringList warnings_;

    std::unique_ptr<gui::TForm1> window(app::Language language) {
        auto form = test::openDeviceWindow(*home_, language);
        form->showWarning = [this](const QString&, const QString& text) { warnings_ << text; };
        return form;
    }

  private slots:
    void init() {
        home_ = std::make_unique<test::GuiHome>();
        warnings_.clear();
    }
    void cleanup() { home_.reset(); }

    void typedAddressConnectsAndReadsTheConfiguration_data() {
        QTest::addColumn<bool>("english");
        QTest::newRow("Russian") << false;
        QTest::newRow("English") << true;
    }
    void typedAddressConnectsAndReadsTheConfiguration() {
        QFETCH(bool, english);
        if (!test::Ser2net::program()) QSKIP("ser2net is not installed");
        SimulatedDevice sim(53, 0x01, [](sim::DeviceSetup& s) { s.address = 0xD0; });
        qunsetenv("ZRCONF_EXTRA_PORTS");  // the pty is reached through the server only
        test::Ser2net server(sim.endpoint->path());
        QVERIFY2(server.running(), qPrintable(QString::fromStdString(server.output())));
        auto form = window(english ? app::Language::English : app::Language::Russian);
        form->port.edModbusAddr->setText("D0");
        test::ConnectionWatch connected(*form);
        const QString address = QString::fromStdString(server.rfc2217Address());
        typePort(*form, address);
        QVERIFY(connected.wait(10000));
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.Panel2->text(),
                                  QString::fromStdString(sim.device.setup().version), 5000);
        QCOMPARE(test::logLines(*form, address + " - open").size(), 1);
        // The page shows what the device holds.
        QCOMPARE(form->settingsPage->ui.edModBusAddrCR->text(), QString("D0"));
        QCOMPARE(form->port.cbListComPorts->currentText(), address);
        QVERIFY(warnings_.isEmpty());
    }

    void wrongAddressesAreRefusedWithWhatIsAllowed() {
        auto form = window(app::Language::English);
        QVERIFY(test::settle(*form));
        const QString before = QString::fromStdString(form->rememberedPort());
        const struct {
            const char* typed;
            const char* said;
        } cases[] = {
            {"rfc2217://station:0", "the port is a number from 1 to 65535"},
            {"rfc2217://sta tion:4001", "the host name or IP address is not valid"},
            {"telnet://station:4001", "the scheme must be rfc2217:// or tcp://"},
            {"station:4001", "the scheme must be rfc2217:// or tcp://"},
            {"tcp://station:4001?baud=300", "baud is 9600, 19200, 38400, 57600 or 115200"},
        };
        for (const auto& c : cases) {
            warnings_.clear();
            typePort(*form, c.typed);
            QCOMPARE(warnings_.size(), 1);
            QVERIFY2(warnings_[0].contains(c.said), qPrintable(warnings_[0]));
            QVERIFY(warnings_[0].contains("rfc2217://HOST:PORT or tcp://HOST:PORT"));
            QCOMPARE(QString::fromStdString(form->rememberedPort()), before);
        }
        // The refused text still stands in the box for correcting; it is not kept.
        form.reset();
        QVERIFY(!home_->readSettings().contains("station"));
    }

    // ser2net goes away and comes back: the window says so, loses the device, and finds it
    // again by itself.
    void serverKilledAndStartedAgain() {
        if (!test::Ser2net::program()) QSKIP("ser2net is not installed");
        SimulatedDevice sim(72);
        qunsetenv("ZRCONF_EXTRA_PORTS");
        test::Ser2net server(sim.endpoint->path());
        QVERIFY(server.running());
        auto form = window(app::Language::English);
        test::ConnectionWatch connected(*form);
        typePort(*form, QString::fromStdString(server.rfc2217Address()));
        QVERIFY(connected.wait(10000));
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.Panel2->text(), QString("VIVO-2.18"), 5000);

        server.kill();
        QTRY_VERIFY_WITH_TIMEOUT(logHas(*form, "Device not responding"), 15000);
        QVERIFY(logHas(*form, QString::fromStdString("Connection to " + server.rfc2217Address() +
                                                     " lost, reconnecting...")));
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.Panel2->text(), QString("-----"), 5000);

        QVERIFY(server.start());
        QTRY_VERIFY_WITH_TIMEOUT(logHas(*form, "Device found again"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.Panel2->text(), QString("VIVO-2.18"), 5000);
    }

    // A network port used once is offered at the next start, after the local ports.
    void usedAddressIsRememberedAndOfferedLast() {
        if (!test::Ser2net::program()) QSKIP("ser2net is not installed");
        SimulatedDevice sim(52);
        const QString pty = QString::fromStdString(sim.endpoint->path());
        test::Ser2net server(sim.endpoint->path());
        QVERIFY(server.running());
        const QString address = QString::fromStdString(server.rfc2217Address());
        {
            auto form = window(app::Language::English);
            test::ConnectionWatch connected(*form);
            typePort(*form, address);
            QVERIFY(connected.wait(10000));
        }
        QVERIFY2(home_->readSettings().contains("NetworkPorts=" + address),
                 qPrintable(home_->readSettings()));
        // The pty of the same device is offered as a local port; the remembered address
        // is chosen again and comes after it.
        auto again = std::make_unique<gui::TForm1>(app::StartOptions{},
                                                   std::make_unique<gui::SessionHooks>());
        again->show();
        QSignalSpy listed(again->device(), &gui::DeviceController::portsListed);
        QVERIFY(listed.wait(5000));
        QComboBox* box = again->port.cbListComPorts;
        QCOMPARE(box->currentText(), address);
        QCOMPARE(box->itemText(box->count() - 1), address);
        QVERIFY(box->findText(pty) >= 0);
        QVERIFY(box->findText(pty) < box->count() - 1);
    }

    // Closing the window while the device thread waits on a slow server ends at once.
    void closingEndsAWaitOnTheNetworkAtOnce() {
        if (!test::Ser2net::program()) QSKIP("ser2net is not installed");
        SimulatedDevice sim(52);
        qunsetenv("ZRCONF_EXTRA_PORTS");
        test::Ser2net server(sim.endpoint->path());
        QVERIFY(server.running());
        // Three seconds each way: the server's first word comes later than the port waits
        // for it (2 s).
        test::DelayProxy slow(server.rfc2217Port(), std::chrono::milliseconds(3000));
        auto form = window(app::Language::English);
        typePort(*form, QString::fromStdString(slow.address("rfc2217")));
        QSignalSpy restarting(form->device(), &gui::DeviceController::linkRestarting);
        QVERIFY(restarting.wait(3000));
        QTest::qWait(300);  // the device thread is in the middle of opening the port
        QElapsedTimer closing;
        closing.start();
        form.reset();
        // The wait it interrupts had more than a second and a half to go.
        QVERIFY2(closing.elapsed() < 1000, qPrintable(QString::number(closing.elapsed())));
    }
};

QTEST_MAIN(NetworkPortTest)
#include "NetworkPortTest.moc"
