// The address and speed search of the port row as a user meets it: it can be stopped
// from the search list, by Escape and by choosing another port, and "CR.ini" keeps the
// settings that were in force when the program ends in the middle of a search.
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QtTest>
#include <memory>

#include "GuiFixture.h"
#include "SimulatedDevice.h"
#include "UserInput.h"
#include "core/app/CaptionTable.h"
#include "core/platform/IniFile.h"
#include "gui/widgets/Panel.h"

using namespace zr;
using test::choose;
using test::SimulatedDevice;

namespace {

constexpr int kSearchAllAddresses = 2;  // about half an hour when nothing answers

bool stopEntryEnabled(gui::TForm1& form) {
    auto* items = qobject_cast<QStandardItemModel*>(form.port.cbSearch->model());
    return items->item(app::kStopSearchEntry)->isEnabled();
}

// Starts the search of all addresses with nothing answering and waits until it has left
// the settings it started from.
bool startLongSearch(gui::TForm1& form) {
    choose(form.port.cbSearch, kSearchAllAddresses);
    return QTest::qWaitFor(
               [&] {
                   return test::logText(form).contains("Search on all addresses. Please wait...");
               },
               5000) &&
           QTest::qWaitFor([&] { return form.port.edModbusAddr->text() != "F0"; }, 5000);
}

struct PortRow {
    QString address;
    QString speed;
    int format;
    bool operator==(const PortRow&) const = default;
};

PortRow portRow(gui::TForm1& form) {
    return {form.port.edModbusAddr->text(), form.port.cbBaudRate->currentText(),
            form.port.cbFormatPort->currentIndex()};
}

}  // namespace

class AddressSearchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::GuiHome> home_;

    std::unique_ptr<gui::TForm1> openWindow() {
        auto form = test::openDeviceWindow(*home_, app::Language::English);
        // Nothing answers: the search would go through every address at every setting.
        if (!QTest::qWaitFor([&] { return test::logText(*form).contains("No device answers"); },
                             8000))
            return nullptr;
        return form;
    }

  private slots:
    void init() { home_ = std::make_unique<test::GuiHome>(); }
    void cleanup() {
        home_.reset();
        qunsetenv("ZRCONF_EXTRA_PORTS");
    }

    void stopEntryAndEscapeEndTheSearchAtOnce_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("the list's entry") << false;
        QTest::newRow("Escape") << true;
    }
    void stopEntryAndEscapeEndTheSearchAtOnce() {
        QFETCH(bool, escape);
        SimulatedDevice sim(52);
        sim.device.faults().silent = true;
        auto form = openWindow();
        QVERIFY(form);
        QVERIFY(!stopEntryEnabled(*form));
        const PortRow before = portRow(*form);
        QVERIFY(startLongSearch(*form));
        QVERIFY(stopEntryEnabled(*form));

        if (escape) {
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
            QTest::keyClick(form.get(), Qt::Key_Escape);
        } else {
            choose(form->port.cbSearch, app::kStopSearchEntry);
        }
        // One probe at most finishes after the stop.
        QTRY_VERIFY_WITH_TIMEOUT(test::logText(*form).contains("Search stopped"), 1000);
        QCOMPARE(portRow(*form), before);
        QCOMPARE(form->port.cbSearch->currentIndex(), kSearchAllAddresses);
        QVERIFY(!test::logText(*form).contains("Search returned no result"));
        QTRY_VERIFY(!stopEntryEnabled(*form));
        // A search going on would show each address and setting it tries.
        QTest::qWait(500);
        QCOMPARE(portRow(*form), before);
    }

    void anotherEntryTakesThePlaceOfTheRunningSearch() {
        SimulatedDevice sim(52);
        sim.device.faults().silent = true;
        auto form = openWindow();
        QVERIFY(form);
        QVERIFY(startLongSearch(*form));
        choose(form->port.cbSearch, 1);
        QTRY_VERIFY_WITH_TIMEOUT(test::logText(*form).contains("Search stopped"), 1000);
        QTRY_VERIFY_WITH_TIMEOUT(test::logText(*form).contains("Search on addresses D0-D7,F9. Please wait..."), 3000);
        // From now on only the new search's addresses show.
        QTRY_VERIFY_WITH_TIMEOUT(form->port.edModbusAddr->text().startsWith('D'), 3000);
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(100);
            const QString address = form->port.edModbusAddr->text();
            QVERIFY2(address.startsWith('D') || address == "F9", qPrintable(address));
        }
        QCOMPARE(form->port.cbSearch->currentIndex(), 1);
    }

    void anotherPortStopsTheSearchAndIsOpened() {
        SimulatedDevice silent(52);
        silent.device.faults().silent = true;
        SimulatedDevice reader(63);
        test::offerPorts({&silent, &reader});
        auto form = openWindow();
        QVERIFY(form);
        QVERIFY(startLongSearch(*form));
        QComboBox* ports = form->port.cbListComPorts;
        const QString readerPath = QString::fromStdString(reader.endpoint->path());
        choose(ports, ports->findText(readerPath));
        QTRY_VERIFY_WITH_TIMEOUT(test::logText(*form).contains("Search stopped"), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.Panel2->text(), QString("ZOVA-2.18"), 8000);
        QCOMPARE(ports->currentText(), readerPath);
        QCOMPARE(portRow(*form), (PortRow{"F0", "115200", 0}));
    }

    void quittingMidSearchKeepsTheSettingsInForce() {
        SimulatedDevice sim(52);
        sim.device.faults().silent = true;
        auto form = openWindow();
        QVERIFY(form);
        QVERIFY(startLongSearch(*form));
        QVERIFY(portRow(*form) != (PortRow{"F0", "115200", 0}));
        form.reset();
        const auto ini = platform::IniFile::load(home_->settingsFile());
        QCOMPARE(ini.get("COMUNICATION", "Addr"), std::string("F0"));
        QCOMPARE(ini.get("COMUNICATION", "BaudIndex"), std::string("4"));
        QCOMPARE(ini.get("COMUNICATION", "FormatIndex"), std::string("0"));
    }

    void aDeviceTheSearchFoundIsKept() {
        SimulatedDevice sim(52, 0x01, [](sim::DeviceSetup& s) {
            s.address = 0xD3;
            s.line = {19200, platform::FrameFormat::N1};  // the first setting the search tries
        });
        auto form = openWindow();
        QVERIFY(form);
        choose(form->port.cbSearch, 1);
        QTRY_VERIFY_WITH_TIMEOUT(test::logText(*form).contains("Found address = D3, speed-19200"),
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.Panel2->text(), QString("VAZA-2.17"), 8000);
        form.reset();
        const auto ini = platform::IniFile::load(home_->settingsFile());
        QCOMPARE(ini.get("COMUNICATION", "Addr"), std::string("D3"));
        QCOMPARE(ini.get("COMUNICATION", "BaudIndex"), std::string("1"));
    }
};

QTEST_MAIN(AddressSearchTest)
#include "AddressSearchTest.moc"
