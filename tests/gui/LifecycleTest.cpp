// The main window's start, its timers, log panel and the controls it serves itself.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include "gui/cards/CardTableView.h"
#include <QTest>
#include <QTextBlock>
#include <QTimeEdit>
#include <QTimer>

#include "GuiFixture.h"
#include "gui/app/LogPanel.h"
#include "gui/cards/CardsPage.h"
#include "gui/config/SettingsPage.h"
#include "gui/scripts/TForm2.h"
#include "gui/widgets/Panel.h"

// Drives a real main window through its widgets and public members and reads the result back from
// those widgets, the log document or a hook counter. Each test makes its GuiHome before its
// window, so the home also outlives the window, and nothing is carried from one test to the next.
// Tests of timers, clicks or visibility call show() first, because showing is what arms Timer1 and
// from there the link and the polling. Where restarts or family clicks are counted, makeForm hands
// back a CountingHooks pointer, which is read only while the window exists.
class LifecycleTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs commandLineModes once for each row here. The values in a row must follow the
    // order and types of the columns, or the fetch by name fails.
    void commandLineModes_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("writeMode");
        QTest::addColumn<bool>("decoderItem");
        QTest::newRow("none") << QStringList{} << false << false;
        QTest::newRow("write") << QStringList{"write"} << true << false;
        QTest::newRow("decode") << QStringList{"decode"} << false << true;
        // The words are matched by exact case: a capitalised one still parses, but switches
        // nothing on.
        QTest::newRow("Write") << QStringList{"Write"} << false << false;
        QTest::newRow("DECODE") << QStringList{"DECODE"} << false << false;
    }
    void commandLineModes() {
        QFETCH(QStringList, args);
        zr::test::GuiHome home;
        std::vector<std::string> words;
        for (const QString& a : args) words.push_back(a.toStdString());
        std::string error;
        auto form = zr::test::makeForm(*zr::app::parseStartOptions(words, error));
        form->show();
        // QTEST compares the value with the column of that name in the current row.
        QTEST(form->writeMode(), "writeMode");
        QTEST(form->menu.Dec->isVisible(), "decoderItem");
    }

    void decoderItemShowsTheDecoderForTheFamily() {
        zr::test::GuiHome home;
        zr::app::StartOptions options;
        options.decoderMenu = true;
        auto form = zr::test::makeForm(options);
        zr::gui::TForm2 decoder;
        form->setDecoderWindow(&decoder);
        form->show();
        // Showing the main window must not bring the decoder up with it; only the menu item does.
        QVERIFY(decoder.isHidden());
        // The family is chosen before the item is triggered, since the decoder is expected to open
        // on the matching device type, index 1 here.
        form->bar.rbVRFC->click();
        form->menu.Dec->trigger();
        QVERIFY(decoder.isVisible());
        QCOMPARE(decoder.ui.cbTypeDevice->currentIndex(), 1);
    }

    void linkRestartsOnceAfterTheLastDeviceChange() {
        zr::test::GuiHome home;
        zr::test::CountingHooks* hooks = nullptr;
        auto form = zr::test::makeForm({}, &hooks);
        form->show();  // showing arms Timer1
        // The restart made by the start-up has to be over before the notices begin, so that the
        // count of 1 is a firm base for what follows.
        QTRY_COMPARE_WITH_TIMEOUT(hooks->linkRestarts, 1, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(hooks->polls > 0, 2000);  // Timer1 started the polling
        // Four notices 150 ms apart: a timer started by the first one would restart the
        // link while the last one is still arriving.
        for (int i = 0; i < 4; ++i) {
            form->deviceTreeChanged();
            QTest::qWait(150);
        }
        // The notices go out at about 0, 150, 300 and 450 ms and the loop ends near 600, so this
        // wait reaches 700 ms after the first but only 250 ms after the last. A count still at 1
        // shows that a new notice puts the restart off.
        QTest::qWait(100);
        QCOMPARE(hooks->linkRestarts, 1);
        QTRY_COMPARE_WITH_TIMEOUT(hooks->linkRestarts, 2, 2000);
        // The check above passes as soon as the count reaches 2. Waiting on catches a further
        // restart left pending by one of the earlier notices.
        QTest::qWait(700);
        QCOMPARE(hooks->linkRestarts, 2);
    }

    void timersAsDesigned() {
        zr::test::GuiHome home;
        auto form = zr::test::makeForm();
        // The window has not been shown, so these are the intervals, in milliseconds, that it is
        // built with.
        QCOMPARE(form->Timer1->interval(), 500);
        QVERIFY(form->Timer1->isSingleShot());
        QCOMPARE(form->Timer2->interval(), 200);
        QCOMPARE(form->Timer3->interval(), 50);
        QCOMPARE(form->Timer4->interval(), 1000);
        for (QTimer* t : {form->Timer1, form->Timer2, form->Timer3, form->Timer4})
            QVERIFY(!t->isActive());  // nothing runs before the window is shown
    }

    void logColours() {
        zr::test::GuiHome home;
        auto form = zr::test::makeForm();
        form->ColorLog("info", 0);
        form->ColorLog("error", 1);
        form->ColorLog("done", 2);
        // A code outside 0 to 2 falls back to black instead of being dropped.
        form->ColorLog("code three", 3);
        // Messages from the core's log end up in the same panel, and errors there are red like
        // code 1. No event loop runs before the checks, so the line must be in place when the call
        // returns.
        form->log().error("from the core");
        QTextDocument* doc = form->mLog->document();
        // An empty text document already has one block. Five messages must therefore give five
        // blocks, the first message filling the existing one and leaving no blank line at the top.
        QCOMPARE(doc->blockCount(), 5);
        const QColor expected[] = {Qt::black, Qt::red, QColor(0, 128, 0), Qt::black, Qt::red};
        const char* texts[] = {"info", "error", "done", "code three", "from the core"};
        QTextBlock block = doc->begin();
        for (int i = 0; i < 5; ++i, block = block.next()) {
            QCOMPARE(block.text(), QString(texts[i]));
            // The colour is read from the first fragment of the block, that is from the text
            // itself, not from the widget's palette.
            QCOMPARE(block.begin().fragment().charFormat().foreground().color(), expected[i]);
        }
    }

    void logKeepsTheUsersSelection() {
        zr::test::GuiHome home;
        auto form = zr::test::makeForm();
        form->ColorLog("first line", 0);
        QTextCursor selection = form->mLog->textCursor();
        selection.setPosition(0);
        // The anchor stays at 0 and the cursor moves to 5, which selects "first". textCursor()
        // returns a copy, so the selection takes effect only through setTextCursor.
        selection.setPosition(5, QTextCursor::KeepAnchor);
        form->mLog->setTextCursor(selection);
        form->ColorLog("second line", 1);
        // Adding a line must leave the user's cursor alone, or text being selected for copying
        // would be lost at the next message.
        QCOMPARE(form->mLog->textCursor().selectedText(), QString("first"));
    }

    void familyButtonsSetAddressesAndIdentifierField() {
        zr::test::GuiHome home;
        zr::test::CountingHooks* hooks = nullptr;
        auto form = zr::test::makeForm({}, &hooks);
        form->show();
        const auto& s = form->settingsPage->ui;
        form->bar.rbVRFC->click();
        // One click counts as one family change, although it also rewrites both address fields.
        QCOMPARE(hooks->familyClicks, 1);
        QCOMPARE(form->port.edModbusAddr->text(), QString("D0"));
        QCOMPARE(s.edModBusAddrCR->text(), QString("D0"));
        // The cast gives both sides of QCOMPARE the same type, which the macro requires.
        QCOMPARE(int(form->deviceAddress()), 0xD0);
        // isHidden() looks at the widget's own flag. isVisible() would also be false when the page
        // around it is not in front.
        QVERIFY(!s.teUserString->isHidden());
        QVERIFY(!s.Label31->isHidden());
        // Going back must undo the addresses and the identifier field alike.
        form->bar.rbVEDA->click();
        QCOMPARE(form->port.edModbusAddr->text(), QString("F0"));
        QCOMPARE(s.edModBusAddrCR->text(), QString("F0"));
        QCOMPARE(int(form->deviceAddress()), 0xF0);
        QVERIFY(s.teUserString->isHidden());
        QVERIFY(s.Label31->isHidden());
    }

    void addressFieldTakesHexDigitsOnly() {
        zr::test::GuiHome home;
        auto form = zr::test::makeForm();
        form->show();
        QLineEdit* address = form->port.edModbusAddr;
        address->clear();
        // Neither a letter beyond F nor a space gets into the field.
        QTest::keyClicks(address, "G ");
        QCOMPARE(address->text(), QString());
        QTest::keyClicks(address, "d");
        // The field was cleared and now holds "d", yet the address in use is still the earlier F0.
        // It changes only when two digits are present, so "d3" gives 0xD3.
        QCOMPARE(int(form->deviceAddress()), 0xF0);  // one digit is not an address yet
        QTest::keyClicks(address, "3");
        QCOMPARE(int(form->deviceAddress()), 0xD3);
        QTest::keyClick(address, Qt::Key_Backspace);
        QCOMPARE(address->text(), QString("d"));
        // Deleting a digit leaves the last complete address in force, so the device is not
        // addressed by a half-typed number.
        QCOMPARE(int(form->deviceAddress()), 0xD3);
    }

    void serialPanelTogglesTheOldListBox() {
        zr::test::GuiHome home;
        auto form = zr::test::makeForm();
        form->show();
        QCheckBox* old = form->cardsPage->ui.cbOld;
        QVERIFY(old->isHidden());
        QTest::mouseClick(form->bar.Panel1, Qt::LeftButton);
        QVERIFY(!old->isHidden());
        old->setChecked(true);
        QTest::mouseClick(form->bar.Panel1, Qt::LeftButton);
        QVERIFY(old->isHidden());
        // Showing the window again starts with the box hidden and clear.
        QTest::mouseClick(form->bar.Panel1, Qt::LeftButton);
        // The box is on view at this point, after a third click, so finding it hidden afterwards
        // can only come from showing the window again.
        form->hide();
        form->show();
        QVERIFY(old->isHidden());
        QVERIFY(!old->isChecked());
    }

    void everyControlHasItsName() {
        zr::test::GuiHome home;
        auto form = zr::test::makeForm();
        // Controls that no caption names; the caption test covers the others.
        const char* names[] = {"pcCardControl",
                               "cbListComPorts",
                               "edModbusAddr",
                               "cbBaudRate",
                               "cbFormatPort",
                               "cbSearch",
                               "ProgressBar1",
                               "pDevice_Type",
                               "Timer1",
                               "Timer2",
                               "Timer3",
                               "Timer4",
                               "OpenCardList1",
                               "SaveCardList1",
                               "miLog",
                               "lbTimeCreateListCards",
                               "gbVEDA",
                               "gbVRFC",
                               "cbModBusSpeed",
                               "edModBusAddrCR",
                               "cbTimeZone",
                               "ShiftBegin",
                               "ShiftEnd",
                               "ShiftTime",
                               "cbDamp",
                               "edPeriod_Off",
                               "edPeriod_Enable",
                               "edEnPerDriver",
                               "edLevel_beg",
                               "edCoeff_I_L",
                               "edLitrsKlapan",
                               "Panel3",
                               "Panel4",
                               "lbValue_1_OK1",
                               "teValue_1_OK1",
                               "lbValue_2_OK1",
                               "teValue_2_OK1",
                               "lbValue_1_OK2",
                               "teValue_1_OK2",
                               "lbValue_2_OK2",
                               "teValue_2_OK2",
                               "btSaveConfig",
                               "lbId_M",
                               "pId_M",
                               "pPre_Id",
                               "teId_Wr",
                               "shIdOk",
                               "Button3",
                               "edVersion",
                               "edDateCompil",
                               "tbutSearch",
                               "teParole",
                               "teReq",
                               "teAkn",
                               "tePath"};
        // The search is by object name through all descendants, and for QObject so that timers and
        // actions are found as well as widgets. A failure prints the missing name.
        for (const char* name : names) QVERIFY2(form->findChild<QObject*>(name), name);
    }

    void designedState() {
        zr::test::GuiHome home;
        auto form = zr::test::makeForm();
        form->show();
        const auto& s = form->settingsPage->ui;
        QVERIFY(!s.gbVEDA->isHidden());
        QVERIFY(s.gbVRFC->isHidden());
        QVERIFY(s.cbLegacy->isHidden());
        // These identifier controls start hidden together; one of them showing fails the whole
        // check.
        QVERIFY(s.lbId_M->isHidden() && s.pId_M->isHidden() && s.gbIdWrite->isHidden());
        QVERIFY(!form->cardsPage->ui.cbWhithFamily->isHidden());
        QVERIFY(form->port.ProgressBar1->isHidden());
        QCOMPARE(s.cbModeOK1->currentIndex(), 0);
        QCOMPARE(s.cbCardFormat->currentIndex(), 2);
        QCOMPARE(s.cbModBusSpeed->currentText(), QString("19200"));
        QCOMPARE(s.cbTimeZone->currentText(), QString("GMT+ 0"));
        // The space before a single digit is part of the item text, so the comparison is exact to
        // the character.
        QCOMPARE(s.cbTimeZone->itemText(9), QString("GMT- 3"));
        QCOMPARE(s.ShiftTime->time(), QTime(12, 0));
        QCOMPARE(form->cardsPage->ui.Family->model()->rowCount(), 1);
        // The size is taken after show(), so the layout must not have stretched the window beyond
        // its designed size.
        QCOMPARE(form->size(), QSize(955, 670));
    }
};

// Supplies main() with the application object that widgets need, then runs the private slots in
// the order they are declared.
QTEST_MAIN(LifecycleTest)
#include "LifecycleTest.moc"
