// The firmware page through the window: choosing an image and what the page then shows,
// flashing a simulated device while the window keeps working, the search for a device
// stuck in its loader, and the update offer after identification.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "SimulatedDevice.h"
#include "UserInput.h"
#include "core/firmware/ImageFile.h"
#include "core/firmware/UpdateStore.h"
#include "core/link/DeviceType.h"
#include "core/link/Identification.h"
#include "gui/firmware/FirmwareController.h"
#include "gui/firmware/FirmwarePage.h"
#include "gui/widgets/Panel.h"
#include "sim/UpdateServer.h"

using namespace zr;
using test::shown;
using test::SimulatedDevice;

namespace {

link::Bytes payloadOf(std::size_t n) {
    link::Bytes p(n);
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return p;
}

QString writeImage(const std::filesystem::path& folder, const std::string& version,
                   std::size_t size = 1200) {
    const link::Bytes file =
        firmware::buildImageFile(version, "14.03.2021 10:20:30", payloadOf(size));
    const auto path = folder / (version + ".eraw");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    return QString::fromStdString(path.string());
}

std::string versionIn(SimulatedDevice& sim) {
    return link::versionTextFromBytes(sim.bytes(link::kRegVersion, 5));
}

void dozeVersion128(sim::DeviceSetup& s) {
    s.version = "DOZE-1.28";
}

}  // namespace

class FirmwarePageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::GuiHome> home_;

    // Opens the window and waits until its first link restart found no device: the
    // offline family (the reader's, type 52, unless chosen otherwise) applies.
    std::unique_ptr<gui::TForm1> openOffline() {
        auto form = test::openDeviceWindow(*home_, app::Language::English);
        QSignalSpy offline(form->device(), &gui::DeviceController::offlineFamily);
        return offline.wait(15000) ? std::move(form) : nullptr;
    }

    // With ZR_GUI_SHOTS=DIR, a picture of the firmware page as it stands, for looking at.
    static void picture(gui::TForm1& form, const QString& name) {
        const QString dir = qEnvironmentVariable("ZR_GUI_SHOTS");
        if (dir.isEmpty()) return;
        form.pcCardControl->setCurrentWidget(form.firmwarePage);
        QApplication::processEvents();
        form.grab().save(dir + "/firmware-" + name + ".png");
    }

    static bool logged(gui::TForm1& form, const char* text, int timeoutMs = 10000) {
        return QTest::qWaitFor([&] { return test::logText(form).contains(text); }, timeoutMs);
    }

    // Clicks the flash button and waits for the flash to end; true when the window's
    // event loop ran (a queued call was served) while the device thread was flashing.
    static bool flashKeepingTheWindowResponsive(gui::TForm1& form) {
        QSignalSpy finished(form.device(), &gui::DeviceController::flashFinished);
        bool servedDuringFlash = false;
        QTimer::singleShot(0, &form, [&] { servedDuringFlash = finished.isEmpty(); });
        form.firmwarePage->ui.Button3->click();
        return finished.wait(30000) && servedDuringFlash;
    }

  private slots:
    void init() { home_ = std::make_unique<test::GuiHome>(); }
    void cleanup() { home_.reset(); }

    void chosenImageShowsItsVersionAndTheFlashButtonAndAnotherTypeHidesThem() {
        SimulatedDevice sim(52);
        auto form = test::openDeviceWindow(*home_, app::Language::English);
        test::ConnectionWatch connected(*form);
        QVERIFY(connected.wait());
        auto& c = *form->firmwareController;
        const auto& ui = form->firmwarePage->ui;
        QString chosen = writeImage(home_->path(), "VAZA-2.20");
        c.chooseFile = [&chosen] { return chosen; };

        ui.Button5->click();
        QVERIFY(c.selectedImage());
        QCOMPARE(c.selectedImage()->payload.size(), std::size_t{1200});
        QVERIFY(shown(ui.Button3));
        QCOMPARE(ui.Button3->text(), QString("Flash"));
        QCOMPARE(ui.edVersion->text(), QString("VAZA-2.20"));
        QVERIFY(shown(ui.Label19) && shown(ui.edVersion));
        QVERIFY(shown(ui.Label20) && shown(ui.edDateCompil));
        QCOMPARE(ui.edDateCompil->text(), QString("14.03.2021 10:20:30"));
        QVERIFY(test::logText(*form).contains("Firmware VAZA-2.20"));
        QVERIFY(test::logText(*form).contains("To update, press the <Flash> button"));
        QCOMPARE(c.chosenPath(), chosen);
        picture(*form, "chosen");

        // An image of another type: question marks, no date, and the earlier choice is gone.
        chosen = writeImage(home_->path(), "DOZE-01.30");
        ui.Button5->click();
        QCOMPARE(ui.edVersion->text(), QString("?????"));
        QVERIFY(!shown(ui.Label20) && !shown(ui.edDateCompil));
        QVERIFY(!shown(ui.Button3));
        QVERIFY(!c.selectedImage());

        // A file that is not there is said in a box; nothing else changes.
        std::vector<QString> boxes;
        c.showWarning = [&boxes](const QString&, const QString& text) { boxes.push_back(text); };
        chosen = QString::fromStdString((home_->path() / "missing.eraw").string());
        ui.Button5->click();
        QCOMPARE(boxes, std::vector<QString>{"File does not exist"});
        QCOMPARE(ui.edVersion->text(), QString("?????"));

        // Cancelling the dialog does nothing at all.
        chosen.clear();
        ui.Button5->click();
        QCOMPARE(boxes.size(), std::size_t{1});
    }

    void flashingRunsOnTheDeviceThreadWhileTheWindowWorks() {
        SimulatedDevice sim(53, 0x01, dozeVersion128);
        auto form = test::openDeviceWindow(*home_, app::Language::English);
        test::ConnectionWatch connected(*form);
        QVERIFY(connected.wait());
        const auto& ui = form->firmwarePage->ui;
        QVERIFY(shown(ui.gbFirmware));
        const QString chosen = writeImage(home_->path(), "DOZE-01.30", 3000);
        form->firmwareController->chooseFile = [&chosen] { return chosen; };
        ui.Button5->click();
        QVERIFY(shown(ui.Button3));

        QSignalSpy progress(form->device(), &gui::DeviceController::progressStep);
        test::ConnectionWatch identifiedAgain(*form);
        QVERIFY(flashKeepingTheWindowResponsive(*form));
        QVERIFY(logged(*form, "Firmware updated successfully"));
        QCOMPARE(progress.size(), 6);  // one step per block of 504 bytes
        QVERIFY(!shown(form->port.ProgressBar1));
        QCOMPARE(form->bar.Panel2->text(), QString("DOZE-01.30"));
        QVERIFY(!shown(ui.Button3));
        QVERIFY(!form->firmwareController->selectedImage());
        QCOMPARE(versionIn(sim), std::string("DOZE-01.30"));
        QVERIFY(identifiedAgain.wait());

        // Pressing the button again without a new choice does nothing.
        ui.Button3->click();
        QVERIFY(test::settle(*form));
        QCOMPARE(test::logText(*form).count("Firmware upload takes 10 to 60 sec ..."), 1);
    }

    void aFailedFlashTellsWhatToDoAndLeavesTheDeviceToTheSearch() {
        SimulatedDevice sim(53, 0x01, dozeVersion128);
        sim.device.faults().loaderBadBlock = 2;
        auto form = test::openDeviceWindow(*home_, app::Language::English);
        test::ConnectionWatch connected(*form);
        QVERIFY(connected.wait());
        const QString chosen = writeImage(home_->path(), "DOZE-01.30", 3000);
        form->firmwareController->chooseFile = [&chosen] { return chosen; };
        form->firmwarePage->ui.Button5->click();
        QVERIFY(flashKeepingTheWindowResponsive(*form));
        QVERIFY(logged(*form, "Turn off the device with the adapter and reconnect it"));
        const QString log = test::logText(*form);
        QVERIFY(log.contains("Firmware upload error"));
        QVERIFY(log.contains("Start search"));
        QVERIFY(!log.contains("Firmware updated successfully"));
        QVERIFY(sim.device.inLoader());
        QVERIFY(!shown(form->port.ProgressBar1));
    }

    void theSearchFindsADeviceStuckInItsLoaderAndFlashesIt() {
        SimulatedDevice sim(53, 0x01, [](sim::DeviceSetup& s) {
            s.version = "DOZE-1.28";
            s.inLoader = true;
            s.address = 0x3A;
        });
        auto form = openOffline();
        QVERIFY(form);
        const auto& ui = form->firmwarePage->ui;
        // No device answers, so the firmware group stays hidden until the search finds one.
        QVERIFY(!shown(ui.gbFirmware));

        QToolButton* search = ui.tbutSearch;
        // Started and stopped: the polls may go out again at the chosen settings.
        search->click();
        QCOMPARE(search->text(), QString("Stop search"));
        QVERIFY(form->Timer3->isActive());
        QVERIFY(!form->device()->state().linkIdle);
        search->click();
        QCOMPARE(search->text(), QString("Start search"));
        QVERIFY(!form->Timer3->isActive());
        QVERIFY(form->device()->state().linkIdle);

        // Found: its address is taken, flashing is requested at once and, with no image
        // chosen yet, asks for one.
        search->click();
        QVERIFY(logged(*form, "Found address = 3A"));
        QVERIFY(logged(*form, "Select firmware"));
        QVERIFY(test::settle(*form));
        QCOMPARE(search->text(), QString("Start search"));
        QVERIFY(!form->Timer3->isActive());
        QCOMPARE(form->port.edModbusAddr->text(), QString("3A"));
        QVERIFY(shown(ui.gbFirmware));

        // The image is checked for the type the loader reported, and flashed.
        const QString chosen = writeImage(home_->path(), "DOZE-01.30", 1000);
        form->firmwareController->chooseFile = [&chosen] { return chosen; };
        ui.Button5->click();
        QVERIFY(form->firmwareController->selectedImage());
        test::ConnectionWatch connected(*form);
        QVERIFY(flashKeepingTheWindowResponsive(*form));
        QVERIFY(logged(*form, "Firmware updated successfully"));
        QVERIFY(connected.wait());
        QVERIFY(!sim.device.inLoader());
        QCOMPARE(form->bar.Panel2->text(), QString("DOZE-01.30"));
    }

    void anOlderDeviceIsOfferedTheNewestStoredImage() {
        const auto store = home_->path() / "firmware";
        QVERIFY(firmware::UpdateStore(store).write("DOZE-01.30", 1600000000, payloadOf(800)));
        SimulatedDevice sim(53, 0x01, dozeVersion128);
        auto form = test::openDeviceWindow(*home_, app::Language::English);
        std::vector<std::pair<QString, QString>> questions;
        bool accept = false;
        form->firmwareController->askYesNo = [&](const QString& caption, const QString& text) {
            questions.emplace_back(caption, text);
            return accept;
        };
        QTRY_COMPARE_WITH_TIMEOUT(questions.size(), std::size_t{1}, 10000);
        QCOMPARE(questions[0].first, QString("Firmware update"));
        QCOMPARE(
            questions[0].second,
            QString("Firmware version in device is outdated.\nUpdate to newer: DOZE-01.30.eraw ?"));
        QVERIFY(test::settle(*form));
        QCOMPARE(versionIn(sim), std::string("DOZE-1.28"));

        // Asked again at the next identification, and this time the answer is yes: the
        // image is selected and flashed without a further question.
        accept = true;
        form->deviceTreeChanged();
        QVERIFY(logged(*form, "Firmware updated successfully", 20000));
        QCOMPARE(questions.size(), std::size_t{2});
        QCOMPARE(versionIn(sim), std::string("DOZE-01.30"));
        // Once the device runs the newest image, nothing more is offered.
        QTest::qWait(1500);
        QCOMPARE(questions.size(), std::size_t{2});
    }

    void timer4FillsTheStoreFromTheUpdateServer() {
        const auto serverFolder = home_->path() / "server";
        QVERIFY(firmware::UpdateStore(serverFolder).write("VIVO-2.19", 1600000000, payloadOf(90)));
        sim::UpdateServer server(serverFolder);
        home_->writeSettings(
            QString("[SERVERS]\r\nUpdateHost=127.0.0.1\r\nUpdatePort=%1\r\n").arg(server.port()));
        gui::TForm1 form(app::StartOptions{}, std::make_unique<gui::SessionHooks>());
        form.show();
        QTRY_VERIFY_WITH_TIMEOUT(
            std::filesystem::exists(home_->path() / "firmware" / "VIVO-2.19.eraw"), 15000);
        QCOMPARE(form.Timer4->interval(), 600000);
    }

    void theSearchCaptionFitsInBothLanguages() {
        for (auto language : {app::Language::Russian, app::Language::English}) {
            auto form = test::openDeviceWindow(*home_, language);
            form->pcCardControl->setCurrentWidget(form->firmwarePage);
            QToolButton* search = form->firmwarePage->ui.tbutSearch;
            search->click();
            QApplication::processEvents();
            QVERIFY2(search->width() >= search->sizeHint().width(), qPrintable(search->text()));
            picture(*form, language == app::Language::English ? "search-en" : "search-ru");
            search->click();
        }
    }
};

QTEST_MAIN(FirmwarePageTest)
#include "FirmwarePageTest.moc"
