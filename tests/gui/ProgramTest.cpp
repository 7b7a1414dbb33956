// The zrconf program itself: one instance at a time, pictures of the pages, usage errors.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "GuiFixture.h"
#include "core/platform/SingleInstance.h"
#include "zr/Version.h"

namespace {

// Runs the built program as a child process and judges it from outside, by its exit code, its
// output streams and the files it leaves. The tests expect code 0 for a normal or silent end, 1
// when the lock is held or cannot be made during a start, and 2 for wrong arguments. Holding the
// lock of this name in the test process makes a child see another running instance. startProgram()
// builds the child's environment from the current one, so each test creates its GuiHome before
// starting anything.
constexpr const char* kLock = "VRFCPrjBaseMutex";

// Returns at once with a process the caller owns; each caller wraps it in a unique_ptr. A program
// that could not be started shows up later, when waitForFinished() returns false.
QProcess* startProgram(const QStringList& args, const QMap<QString, QString>& extraEnv = {}) {
    auto* process = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Inserted last, so an entry here replaces an inherited variable of the same name, as the
    // ZRCONF_HOME case below relies on.
    for (auto it = extraEnv.begin(); it != extraEnv.end(); ++it) env.insert(it.key(), it.value());
    process->setProcessEnvironment(env);
    process->start(ZR_ZRCONF_PATH, args);
    return process;
}

}  // namespace

class ProgramTest : public QObject {
    Q_OBJECT

  private slots:
    void secondStartEndsSilently() {
        zr::test::GuiHome home;
        // Taken without waiting and held to the end of the test, so both children below meet a
        // lock in use.
        const auto first = zr::platform::SingleInstance::acquire(kLock, zr::platform::Millis{0});
        QVERIFY(first);
        std::unique_ptr<QProcess> second(startProgram({}));
        QVERIFY(second->waitForFinished(5000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(second->readAllStandardOutput(), QByteArray());
        QVERIFY(!std::filesystem::exists(home.settingsFile()));  // it never got as far

        // A picture run says why it made no pictures.
        std::unique_ptr<QProcess> pictures(
            startProgram({"--screenshot", QDir::tempPath() + "/zr-none"}));
        QVERIFY(pictures->waitForFinished(5000));
        QCOMPARE(pictures->exitCode(), 1);
        QVERIFY(pictures->readAllStandardError().contains("another instance is running"));
    }

    void restartedProgramWaitsForTheEndingOne() {
        zr::test::GuiHome home;
        // Not const, unlike in the test above, since it is released halfway through.
        auto ending = zr::platform::SingleInstance::acquire(kLock, zr::platform::Millis{0});
        QVERIFY(ending);
        const QString shots = QString::fromStdString((home.path() / "shots").string());
        std::unique_ptr<QProcess> restarted(
            startProgram({"--screenshot", shots}, {{"ZRCONF_RESTART_WAIT_MS", "8000"}}));
        // qWait() keeps the event loop running, so the end of the child would be noticed; after a
        // plain sleep, state() could still say Running for a process already gone.
        QTest::qWait(900);  // longer than an ordinary start waits
        QCOMPARE(restarted->state(), QProcess::Running);
        // Gives up the lock about 0.9 seconds into the 8 the child may wait, so it should now go
        // on and make its pictures.
        ending.reset();
        QVERIFY(restarted->waitForFinished(15000));
        QCOMPARE(restarted->exitCode(), 0);
        QVERIFY(QFile::exists(shots + "/TabSheet2.png"));
    }

    void screenshotsOfEveryPage() {
        zr::test::GuiHome home;
        // Written first so that there is a file with known content to compare after the run.
        home.writeSettings("[COMMON]\nLanguage=English\n");
        const QString before = home.readSettings();
        const QString shots = QString::fromStdString((home.path() / "shots").string());
        std::unique_ptr<QProcess> run(startProgram({"--screenshot", shots, "--delay", "200"}));
        QVERIFY(run->waitForFinished(20000));
        QCOMPARE(run->exitCode(), 0);
        for (const char* page : {"TabSheet2", "TabSheet5", "TabSheet3", "TabSheet1"}) {
            // A file that is missing or unreadable gives a null image, which the next check
            // reports with the page's name.
            const QImage image(shots + "/" + page + ".png");
            QVERIFY2(!image.isNull(), page);
            QCOMPARE(image.size(), QSize(955, 670));
        }
        QCOMPARE(QImage(shots + "/TForm2.png").size(), QSize(841, 541));
        QCOMPARE(home.readSettings(), before);  // a picture run leaves the settings alone
    }

    // The lock file cannot be made: the program says why and fails, where it used to end
    // silently as if another instance ran.
    void lockThatCannotBeMadeIsAnError() {
        zr::test::GuiHome home;
        const auto notAFolder = home.path() / "home-is-a-file";
        // Opening for writing creates an empty file, and the temporary QFile closes it at the end
        // of the statement. No folder or lock file can be made beneath a regular file.
        QFile(QString::fromStdString(notAFolder.string())).open(QIODevice::WriteOnly);
        for (const QStringList& args : {QStringList{}, QStringList{"--screenshot", "shots"}}) {
            std::unique_ptr<QProcess> run(
                startProgram(args, {{"ZRCONF_HOME", QString::fromStdString(notAFolder.string())}}));
            QVERIFY(run->waitForFinished(5000));
            QCOMPARE(run->exitCode(), 1);
            const QString error = QString::fromUtf8(run->readAllStandardError());
            // The text stops at the start of the path, so the check does not depend on the lock
            // file's own name.
            QVERIFY2(error.contains("Программа не может запуститься: cannot create the lock file " +
                                    QString::fromStdString(notAFolder.string())),
                     qPrintable(error));
        }
    }

    // Asked for its usage or version where there is no display at all (a terminal
    // over ssh, a build machine): it answers and ends, opening nothing.
    void helpAndVersionNeedNoDisplay_data() {
        // The expected output is matched as a part of the whole, so a row needs only one telling
        // piece of the usage text.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("output");
        QTest::newRow("--help") << QStringList{"--help"} << "usage: zrconf [write|decode]";
        QTest::newRow("-h") << QStringList{"-h"} << "  --version        print the version";
        QTest::newRow("help after the mode") << QStringList{"decode", "--help"} << "usage: zrconf";
        QTest::newRow("--version") << QStringList{"--version"}
                                   << QString("zrconf ") + zr::kVersionText + "\n";
        QTest::newRow("version after the mode")
            << QStringList{"write", "--version"} << QString("zrconf ") + zr::kVersionText;
    }
    void helpAndVersionNeedNoDisplay() {
        QFETCH(QStringList, args);
        QFETCH(QString, output);
        zr::test::GuiHome home;
        // Built by hand because startProgram() would set the offscreen platform, which is just
        // what must be absent here.
        auto* process = new QProcess;
        std::unique_ptr<QProcess> run(process);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With these gone, a Qt GUI application on Linux normally finds no display and aborts
        // while being constructed, so a normal exit with code 0 shows that the answer came without
        // one.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
        process->setProcessEnvironment(env);
        process->start(ZR_ZRCONF_PATH, args);
        QVERIFY(process->waitForFinished(5000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
        const QString out = QString::fromUtf8(process->readAllStandardOutput());
        QVERIFY2(out.contains(output), qPrintable(out));
        QCOMPARE(process->readAllStandardError(), QByteArray());
        QVERIFY(!std::filesystem::exists(home.settingsFile()));
    }

    void usageErrors() {
        zr::test::GuiHome home;
        // In turn: a delay without a picture run, a picture run without its folder, and a delay
        // that is not a number.
        for (const QStringList& args : {QStringList{"--delay", "5"}, QStringList{"--screenshot"},
                                        QStringList{"--screenshot", "d", "--delay", "x"}}) {
            std::unique_ptr<QProcess> run(startProgram(args));
            QVERIFY(run->waitForFinished(5000));
            QCOMPARE(run->exitCode(), 2);
            QVERIFY(run->readAllStandardError().contains("usage: zrconf"));
        }
    }
};

QTEST_MAIN(ProgramTest)
#include "ProgramTest.moc"
