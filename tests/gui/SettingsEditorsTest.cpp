// The settings page's editors through the real controls, without a device: the output
// editors with their conflicts and message boxes, the number fields' filters and
// limits, the dependent controls and the shift times; and the Protection page's
// password field, generation and clipboard buttons.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimeEdit>

#include "GuiFixture.h"
#include "UserInput.h"
#include "core/app/Language.h"
#include "core/protection/PasswordRules.h"
#include "gui/app/LogPanel.h"
#include "gui/config/OutputEditors.h"
#include "gui/config/SettingsController.h"
#include "gui/config/SettingsPage.h"
#include "gui/services/ProtectionController.h"
#include "gui/services/ProtectionPage.h"

using namespace zr;
using test::choose;
using test::chooseMode;
using test::leave;
using test::shown;

namespace {

// A message box the window wanted to show. The caption is kept too, because it differs between the
// two conflicts tested here.
struct Box {
    QString caption;
    QString text;
};

}  // namespace

// All tests work on a window without a device, so the controls start from their defaults and
// nothing is sent. Modes and list entries are chosen, keys typed and fields left through the
// helpers of UserInput.h, and the effect is read from the controls, from boxes_ or from the log.
// No event loop has to run in between, since the effects checked here are there when the call
// returns.
class SettingsEditorsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::GuiHome> home_;
    // Declared after home_ and so destroyed before it, the same order that cleanup keeps.
    std::unique_ptr<gui::TForm1> form_;
    std::vector<Box> boxes_;

    // Reads form_ at each call, so it may be used only between init and cleanup.
    const gui::SettingsPageUi& page() const { return form_->settingsPage->ui; }

  private slots:
    void init() {
        home_ = std::make_unique<test::GuiHome>();
        // The settings must be in the folder before the form is made, because the form takes its
        // language from them.
        home_->writeSettings("[COMMON]\r\nLanguage=English\r\n");
        form_ = test::makeForm();
        boxes_.clear();
        // Takes the place of the modal box, which would block a test. Tests without a conflict
        // check that the list is still empty.
        form_->settingsController->outputs().showWarning = [this](const QString& c,
                                                                  const QString& t) {
            boxes_.push_back({c, t});
        };
    }
    void cleanup() {
        // The window goes first, while the folder it works in still exists.
        form_.reset();
        home_.reset();
    }

    void valueFieldsAreHiddenUntilAModeUsesThem() {
        for (QWidget* w :
             std::initializer_list<QWidget*>{page().lbValue_1_OK1, page().teValue_1_OK1,
                                             page().lbValue_2_OK2, page().teValue_2_OK2})
            QVERIFY2(!shown(w), qPrintable(w->objectName()));
    }

    // The rows cover modes with one value, with two and with none. The same first field changes
    // its meaning and its unit with the mode, from milliseconds to seconds.
    void valueLabelsFollowTheMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("label1");  // empty: hidden
        QTest::addColumn<QString>("label2");
        QTest::newRow("pulse") << 2 << "Pulse duration, ms"
                               << "";
        QTest::newRow("delayed release") << 13 << "Delay duration, ms"
                                         << "";
        QTest::newRow("ignition") << 8 << "Signal enable delay, sec."
                                  << "Card latch delay, sec.";
        QTest::newRow("hold") << 5 << ""
                              << "";
    }
    void valueLabelsFollowTheMode() {
        QFETCH(int, mode);
        chooseMode(page().cbModeOK2, mode);
        // A hidden label counts as an empty string, so one column tests both the text and the
        // visibility.
        QTEST(shown(page().lbValue_1_OK2) ? page().lbValue_1_OK2->text() : QString(), "label1");
        QTEST(shown(page().lbValue_2_OK2) ? page().lbValue_2_OK2->text() : QString(), "label2");
        // A field must appear and vanish together with its label.
        QCOMPARE(shown(page().teValue_1_OK2), shown(page().lbValue_1_OK2));
        QCOMPARE(shown(page().teValue_2_OK2), shown(page().lbValue_2_OK2));
        // The first output is left at its default, so none of these modes can meet a conflict.
        QVERIFY(boxes_.empty());
    }

    void wiegandOnTheOutputsTakesBothAndRefusesTheOther() {
        // The second output gets a mode first, so that there is something for Wiegand to clear.
        chooseMode(page().cbModeOK2, 5);
        // Inversion is switched on before Wiegand is chosen. The second output must take it over
        // at that moment, which the check of cbOK2 below shows.
        page().cbOK1->setChecked(true);
        chooseMode(page().cbModeOK1, 17);
        QVERIFY(boxes_.empty());
        // With Wiegand the two value fields mean a bit count and a repeat period; the labels must
        // say so together with the ranges.
        QCOMPARE(page().lbValue_1_OK1->text(), QString("Format bit count (26-64)"));
        QCOMPARE(page().lbValue_2_OK1->text(), QString("Repeat period (300-1200), ms"));
        QCOMPARE(page().cbModeOK2->currentData().toInt(), 0);
        QVERIFY(!page().gbOK2->isEnabled());
        QVERIFY(page().cbOK2->isChecked());
        QVERIFY(!shown(page().teValue_1_OK2) && !shown(page().lbValue_2_OK2));

        // The inversion of both outputs goes together while Wiegand runs on them.
        page().cbOK1->click();
        // Switching it off is copied as well, so the two boxes follow each other and are not
        // merely set once.
        QVERIFY(!page().cbOK2->isChecked());

        // The second output is taken: a choice there is undone, in Russian only.
        chooseMode(page().cbModeOK2, 3);
        QCOMPARE(boxes_.size(), std::size_t{1});
        QCOMPARE(boxes_[0].caption, QString::fromUtf8("Внимание !!!"));
        QCOMPARE(boxes_[0].text, QString::fromUtf8("Выход занят под WIEGAND"));
        QCOMPARE(page().cbModeOK2->currentData().toInt(), 0);

        // Giving Wiegand up frees the second output.
        chooseMode(page().cbModeOK1, 1);
        // Only the lock is lifted; the mode that the second output had before Wiegand is not
        // expected back.
        QVERIFY(page().gbOK2->isEnabled());
    }

    void secondIgnitionModeIsRefused() {
        // Modes 14 and 7 both need the ignition input. The first choice keeps it, and the later
        // one is refused.
        chooseMode(page().cbModeOK1, 14);
        chooseMode(page().cbModeOK2, 7);
        QCOMPARE(boxes_.size(), std::size_t{1});
        QCOMPARE(boxes_[0].caption, QString("Warning"));
        QCOMPARE(boxes_[0].text, QString("Ignition input is already in use"));
        // No device was read: the mode last read is 0.
        QCOMPARE(page().cbModeOK2->currentData().toInt(), 0);
        // The refused output falls back to mode 0, so its fields are hidden again, while those of
        // the first output stay.
        QVERIFY(!shown(page().teValue_1_OK2) && !shown(page().teValue_2_OK2));
        QVERIFY(shown(page().teValue_1_OK1) && shown(page().teValue_2_OK1));
    }

    void outputValuesTakeDigitsUpTo60000_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Typed key by key, 6500 is still allowed and only the last zero goes over the limit; the
        // field then holds the limit itself.
        QTest::newRow("above the limit") << "65000"
                                         << "60000";
        QTest::newRow("just below") << "59999"
                                    << "59999";
        QTest::newRow("letters dropped") << "1a2-3"
                                         << "123";
        // A point is let through here, unlike in the period fields below.
        QTest::newRow("point kept") << "1.5"
                                    << "1.5";
    }
    void outputValuesTakeDigitsUpTo60000() {
        QFETCH(QString, typed);
        QLineEdit* field = page().teValue_1_OK1;
        field->clear();
        // Real key events are sent, so every character passes through the filter on its own, as
        // with a user.
        QTest::keyClicks(field, typed);
        QTEST(field->text(), "shown");
    }

    // The limits work both ways: 9 becomes 5 and 0 becomes 1. An empty field is no number and must
    // not be turned into 1.
    void thresholdIsKeptBetweenOneAndFive_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        QTest::newRow("above") << "9"
                               << "5";
        QTest::newRow("zero") << "0"
                              << "1";
        QTest::newRow("in range") << "3"
                                  << "3";
        QTest::newRow("empty stays empty") << ""
                                           << "";
        QTest::newRow("only digits") << "a.4"
                                     << "4";
    }
    void thresholdIsKeptBetweenOneAndFive() {
        QFETCH(QString, typed);
        QLineEdit* field = page().edLevel_beg;
        field->clear();
        QTest::keyClicks(field, typed);
        // The result is judged after the field has been left, when the user is done with it.
        leave(field);
        QTEST(field->text(), "left");
    }

    // Two rules meet here. A number of five digits above 65535 is replaced by 65535, but a sixth
    // digit is not accepted at all, so 123456 stops at 12345, which is within the limit.
    void periodsTakeDigitsUpTo65535_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("above the register") << "99999"
                                            << "65535";
        QTest::newRow("the register's largest") << "65535"
                                                << "65535";
        QTest::newRow("just above") << "65536"
                                    << "65535";
        QTest::newRow("no sixth digit") << "123456"
                                        << "12345";
        QTest::newRow("letters, sign and point dropped") << "a-1.2b"
                                                         << "12";
    }
    void periodsTakeDigitsUpTo65535() {
        QFETCH(QString, typed);
        // The three fields must behave alike, so each row runs through all of them.
        for (QLineEdit* field :
             {page().edPeriod_Off, page().edPeriod_Enable, page().edEnPerDriver}) {
            field->clear();
            QTest::keyClicks(field, typed);
            QTEST(field->text(), "shown");
        }
    }

    void factorFieldsTakeDigitsAndPointOnly() {
        for (QLineEdit* field : {page().edCoeff_I_L, page().edLitrsKlapan}) {
            field->clear();
            // The comma and the letter are dropped and the point stays, which makes 12, 5 and .75
            // into 125.75. The comma does not become a point.
            QTest::keyClicks(field, "12,5e.75");
            QCOMPARE(field->text(), QString("125.75"));
        }
        // Nine characters are just enough for a value such as 250.50000 with its five decimals.
        QCOMPARE(page().edCoeff_I_L->maxLength(), 9);
        QCOMPARE(page().edLitrsKlapan->maxLength(), 6);
    }

    void shiftTimesHangTogether() {
        page().ShiftBegin->setTime(QTime(22, 0));
        page().ShiftEnd->setTime(QTime(6, 0));
        // The shift runs past midnight: two hours up to 24:00 and six after it make eight, not a
        // negative time.
        QCOMPARE(page().ShiftTime->time(), QTime(8, 0));
        // Start equal to end is a whole day.
        page().ShiftEnd->setTime(QTime(22, 0));
        QCOMPARE(page().ShiftTime->time(), QTime(0, 0));
        page().ShiftTime->setTime(QTime(3, 30));
        // A new duration moves the end and leaves the start alone: 22:00 plus 3:30 is 01:30 of the
        // next day.
        QCOMPARE(page().ShiftEnd->time(), QTime(1, 30));
        QCOMPARE(page().ShiftBegin->time(), QTime(22, 0));
    }

    // The damping and the two enable periods exclude each other, so one choice switches both
    // groups. Going back to another order must undo it completely.
    void meteredDispensingShowsTheDamping() {
        choose(page().cbDevMode, 5);
        QVERIFY(shown(page().cbDamp) && shown(page().LabDamp));
        QVERIFY(!page().edPeriod_Enable->isEnabled() && !page().edEnPerDriver->isEnabled());
        choose(page().cbDevMode, 2);
        QVERIFY(!shown(page().cbDamp) && !shown(page().LabDamp));
        QVERIFY(page().edPeriod_Enable->isEnabled() && page().edEnPerDriver->isEnabled());
    }

    void legacySwitchOnlyForDecimalWithDot() {
        choose(page().cbCardFormat, 1);
        QVERIFY(shown(page().cbLegacy));
        choose(page().cbCardFormat, 3);
        QVERIFY(!shown(page().cbLegacy));
    }

    void saveWithoutADeviceIsRefused() {
        page().btSaveConfig->click();
        // The refusal is in the log as soon as the click returns, since there is no device to wait
        // for.
        QVERIFY(form_->mLog->toPlainText().contains("Reader is not connected"));
    }

    void passwordFieldFilterAndChecks() {
        const auto& p = form_->protectionPage->ui;
        QTest::keyClicks(p.teParole, "ab_C!1 x");
        // The underscore, the exclamation mark and the space are dropped, which leaves five
        // characters, three too few for a password.
        QCOMPARE(p.teParole->text(), QString("abC1x"));
        // The normal colour is read before the first check, because a failed check changes it.
        const QColor normal = p.teParole->palette().color(QPalette::Base);
        leave(p.teParole);
        QVERIFY(form_->mLog->toPlainText().contains("Password must be 8 characters long"));
        QCOMPARE(p.teParole->palette().color(QPalette::Base), QColor(255, 160, 122));
        // The refused text stays in the field for correction but must not count as the password.
        QVERIFY(form_->protectionController->currentPassword().empty());

        QTest::keyClicks(p.teParole, "yz9");
        // The eighth character brings the normal colour back while typing, before the field is
        // left.
        QCOMPARE(p.teParole->palette().color(QPalette::Base), normal);
        // Leaving another field of the page checks the password field too.
        leave(p.teAkn);
        QCOMPARE(form_->protectionController->currentPassword(), std::string("abC1xyz9"));

        p.teParole->clear();
        leave(p.teParole);
        // An emptied field takes back the password accepted before, so abC1xyz9 must not stay in
        // use.
        QVERIFY(form_->protectionController->currentPassword().empty());
    }

    void generatedPasswordBecomesTheCurrentOne() {
        const auto& p = form_->protectionPage->ui;
        p.btRandom->click();
        const std::string generated = p.teParole->text().toStdString();
        QVERIFY(protection::isWellFormedPassword(generated));
        // Being well formed is not enough for a generated password: each character must also come
        // from the alphabet kept for generation.
        for (char c : generated)
            QVERIFY(protection::kPasswordAlphabet.find(c) != std::string_view::npos);
        // The password counts at once; unlike a typed one it does not wait for the field to be
        // left.
        QCOMPARE(form_->protectionController->currentPassword(), generated);

        p.cbViewParole->click();
        // The password is readable at first, so the first click hides it and the second shows it
        // again.
        QCOMPARE(p.teParole->echoMode(), QLineEdit::Password);
        p.cbViewParole->click();
        QCOMPARE(p.teParole->echoMode(), QLineEdit::Normal);
    }

    void keysGoThroughTheClipboard() {
        const auto& p = form_->protectionPage->ui;
        p.teReq->setText("0123456789ABCDEF0123456789ABCDEF");
        p.btCopyReq->click();
        QCOMPARE(QApplication::clipboard()->text(), p.teReq->text());
        QApplication::clipboard()->setText("FEDCBA9876543210FEDCBA9876543210EXTRA\r\n");
        p.btInsertHash->click();
        // A key has 32 characters. Whatever follows in the clipboard, here a word and a line end,
        // is cut off.
        QCOMPARE(p.teAkn->text(), QString("FEDCBA9876543210FEDCBA9876543210"));
    }
};

QTEST_MAIN(SettingsEditorsTest)
#include "SettingsEditorsTest.moc"
