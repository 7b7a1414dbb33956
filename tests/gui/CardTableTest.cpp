// The card table without a device: the Enter rule and its limit, the cell editors and
// their key filters, the Format column and title, sorting, deleting and clearing.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include "GuiFixture.h"
#include "core/app/Language.h"
#include "core/cards/CardCells.h"
#include "core/cards/CardNumber.h"
#include "gui/app/LogPanel.h"
#include "gui/cards/CardListModel.h"
#include "gui/cards/CardTableView.h"
#include "gui/cards/CardsController.h"
#include "gui/cards/CardsPage.h"

using namespace zr;
using cards::TInfoRow;

namespace {

struct Window {
    Window() {
        home.writeSettings("[COMMON]\r\nLanguage=Russian\r\n");
        form = test::makeForm();
        form->show();
    }
    gui::CardTableView& view() { return *form->cardsPage->ui.Family; }
    gui::CardListModel& model() { return *form->cardsPage->cardList; }
    QString cell(int row, int column) { return model().index(row, column).data().toString(); }
    QString log() { return form->mLog->toPlainText(); }
    // The user puts the cursor on a cell: its editor opens.
    QWidget* editorAt(int row, int column) {
        view().setFocus();
        view().setCurrentIndex(model().index(row, column));
        QApplication::processEvents();
        return view().indexWidget(model().index(row, column));
    }
    void enter() { QTest::keyClick(&view(), Qt::Key_Return); }

    test::GuiHome home;
    std::unique_ptr<gui::TForm1> form;
};

// Types text as the keyboard would, one key event per character, Cyrillic included.
void typeText(QWidget* field, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

cards::CardList numbered(std::initializer_list<std::uint64_t> numbers) {
    cards::CardList list;
    for (auto n : numbers) list.push_back({.name = std::to_string(n), .number = n, .format = 0});
    return list;
}

}  // namespace

class CardTableTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { app::setLanguage(app::Language::Russian); }

    void enterCreatesCardsWithTheDefaults() {
        Window w;
        QCOMPARE(w.model().rowCount(), 1);
        auto* name = qobject_cast<QLineEdit*>(w.editorAt(0, cards::kColName));
        QVERIFY(name);
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(w.model().size(), 1u);
        QCOMPARE(w.model().rowCount(), 1);  // the blank row took the card
        QCOMPARE(w.model().list()[0], TInfoRow{});
        const QStringList expected{"Разреш.",     "Карта",    "",        "0",
                                   "Шестнадцат.", "Водитель", "Разовый", "0"};
        for (int c = 0; c < cards::kCardColumns; ++c) QCOMPARE(w.cell(0, c), expected[c]);

        w.enter();  // on the last row: a second card
        QCOMPARE(w.model().size(), 2u);
        QCOMPARE(w.view().currentIndex().row(), 1);
        QCOMPARE(w.view().currentIndex().column(), int(cards::kColName));
        w.view().setCurrentIndex(w.model().index(0, cards::kColLimit));
        w.enter();  // not the last row: down one, nothing added
        QCOMPARE(w.model().size(), 2u);
        QCOMPARE(w.view().currentIndex().row(), 1);
        QCOMPARE(w.view().currentIndex().column(), int(cards::kColLimit));
    }

    // The first row of an empty table takes what is typed into it: the card is made at
    // once, and Enter goes on to a new row. Escape in a row the user has not left takes
    // it away again, so no card 0 stays behind.
    void typingIntoTheEmptyTableMakesTheCardAndEscapeTakesANewRowAway() {
        Window w;
        auto* number = qobject_cast<QLineEdit*>(w.editorAt(0, cards::kColNumber));
        QVERIFY(number);
        QTest::keyClicks(number, "5bb920");
        QCOMPARE(w.model().size(), 1u);
        QCOMPARE(w.model().list()[0].number, 6011168u);
        QCOMPARE(w.model().list()[0].format, cards::kFormatHex);
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(w.model().size(), 2u);  // the typed card and a new row below it
        QCOMPARE(w.view().currentIndex().row(), 1);
        auto* second =
            qobject_cast<QLineEdit*>(w.view().indexWidget(w.model().index(1, cards::kColNumber)));
        QVERIFY(second);
        QTest::keyClick(second, Qt::Key_Escape);
        QCOMPARE(w.model().size(), 1u);
        QCOMPARE(w.model().rowCount(), 1);
        QCOMPARE(w.model().list()[0].number, 6011168u);
        QCOMPARE(w.view().currentIndex().row(), 0);

        // A new row with a number typed in goes as well while the user is still in it.
        w.enter();
        auto* third =
            qobject_cast<QLineEdit*>(w.view().indexWidget(w.model().index(1, cards::kColNumber)));
        QVERIFY(third);
        QTest::keyClicks(third, "abc");
        QCOMPARE(w.model().list()[1].number, 0xABCu);
        QTest::keyClick(third, Qt::Key_Escape);
        QCOMPARE(w.model().size(), 1u);

        // A row the user has left is a card like any other: Escape does not remove it.
        w.enter();
        third =
            qobject_cast<QLineEdit*>(w.view().indexWidget(w.model().index(1, cards::kColNumber)));
        QTest::keyClicks(third, "77");
        w.editorAt(0, cards::kColName);
        QLineEdit* back = qobject_cast<QLineEdit*>(w.editorAt(1, cards::kColNumber));
        QVERIFY(back);
        QTest::keyClick(back, Qt::Key_Escape);
        QCOMPARE(w.model().size(), 2u);
        QCOMPARE(w.model().list()[1].number, 0x77u);

        // Escape in the first card of an empty table leaves the empty table.
        w.form->cardsPage->ui.Button2->click();
        number = qobject_cast<QLineEdit*>(w.editorAt(0, cards::kColNumber));
        QTest::keyClicks(number, "12");
        QCOMPARE(w.model().size(), 1u);
        QTest::keyClick(number, Qt::Key_Escape);
        QCOMPARE(w.model().size(), 0u);
        QCOMPARE(w.model().rowCount(), 1);
        QCOMPARE(w.cell(0, cards::kColNumber), QString());
    }

    void enterStopsAtTenThousandCards() {
        Window w;
        w.model().replaceList(cards::CardList(cards::kMaxCards));
        w.view().setCurrentIndex(w.model().index(int(cards::kMaxCards) - 1, 0));
        w.enter();
        QCOMPARE(w.model().size(), cards::kMaxCards);
        QVERIFY(w.log().contains("Число карт больше 10000"));
    }

    void editorsStoreEveryChangeAndDropRefusedKeys() {
        Window w;
        w.model().replaceList({TInfoRow{.number = 0, .format = 1}});
        auto* limit = qobject_cast<QLineEdit*>(w.editorAt(0, cards::kColLimit));
        QVERIFY(limit);
        limit->selectAll();
        QTest::keyClicks(limit, "7a0-000");
        QCOMPARE(limit->text(), QString("65535"));  // 70000 is more than the device holds
        QCOMPARE(w.model().list()[0].limit, 65535);

        auto* number = qobject_cast<QLineEdit*>(w.editorAt(0, cards::kColNumber));
        QVERIFY(number);
        number->selectAll();
        QTest::keyClicks(number, "5BxG.B920");  // hexadecimal: x, G and the dot are dropped
        QCOMPARE(number->text(), QString("5BB920"));
        QCOMPARE(w.model().list()[0].number, 6011168u);

        auto* name = qobject_cast<QLineEdit*>(w.editorAt(0, cards::kColName));
        typeText(name, "Пётр;ов");
        QCOMPARE(w.model().list()[0].name, std::string("Пётров"));

        // The row's format from hexadecimal to dotted: the number is reprinted, not reread.
        auto* format = qobject_cast<QComboBox*>(w.editorAt(0, cards::kColFormat));
        QVERIFY(format);
        QCOMPARE(format->count(), 3);
        format->setCurrentIndex(cards::kFormatDotted);
        emit format->activated(cards::kFormatDotted);
        QCOMPARE(w.cell(0, cards::kColNumber), QString("091.47392"));
        QCOMPARE(w.model().list()[0].number, 6011168u);
        number = qobject_cast<QLineEdit*>(w.editorAt(0, cards::kColNumber));
        QTest::keyClick(number, Qt::Key_End);
        // Dotted: digits and the dot only, and none that leaves no dotted number (a second
        // dot, a sixth digit after the dot).
        QTest::keyClicks(number, "a.1");
        QCOMPARE(number->text(), QString("091.47392"));
        number->selectAll();
        QTest::keyClicks(number, "001.99999");  // the series holds 65535 at most
        QCOMPARE(number->text(), QString("001.9999"));
        QTest::keyClick(number, Qt::Key_Backspace);
        QTest::keyClicks(number, "65535");
        QCOMPARE(number->text(), QString("001.9996"));
        number->selectAll();
        QTest::keyClicks(number, "001.65535");
        QCOMPARE(w.model().list()[0].number, 65536u + 65535u);

        auto* status = qobject_cast<QComboBox*>(w.editorAt(0, cards::kColStatus));
        status->setCurrentIndex(0);
        emit status->activated(0);
        QCOMPARE(w.model().list()[0].status, 0);
        QCOMPARE(w.cell(0, cards::kColStatus), QString("Заблок."));
    }

    void formatTitleSetsEveryRowUntilTheNextClick() {
        Window w;
        w.model().replaceList(
            {TInfoRow{.number = 6011168, .format = 1}, TInfoRow{.number = 5, .format = 0}});
        w.view().chooseFormatForAll(cards::kFormatDotted);
        QCOMPARE(w.cell(0, cards::kColNumber), QString("091.47392"));
        QCOMPARE(w.cell(1, cards::kColNumber), QString("000.00005"));
        QCOMPARE(w.cell(1, cards::kColFormat), QString("Дес. с точкой"));
        QCOMPARE(w.model().headerData(cards::kColFormat, Qt::Horizontal).toString(),
                 QString("Дес. с точкой"));
        const QRect cell = w.view().visualRect(w.model().index(1, cards::kColName));
        QTest::mouseClick(w.view().viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(w.model().headerData(cards::kColFormat, Qt::Horizontal).toString(),
                 QString("Формат"));
    }

    void numberTitleSortsTheListStably() {
        Window w;
        auto list = numbered({300, 0x8000000000000000ull, 5, 70000});
        list.push_back({.name = "second 5", .number = 5});
        w.model().replaceList(list);
        QHeaderView* header = w.view().horizontalHeader();
        emit header->sectionClicked(cards::kColNumber);
        QStringList names;
        for (const auto& r : w.model().list()) names << QString::fromStdString(r.name);
        QCOMPARE(names, QStringList({"5", "second 5", "300", "70000", "9223372036854775808"}));
        emit header->sectionClicked(cards::kColNumber);
        QCOMPARE(w.model().list().front().number, 0x8000000000000000ull);
        QCOMPARE(w.model().list().back().name,
                 std::string("second 5"));             // equal numbers keep their order
        emit header->sectionClicked(cards::kColName);  // no other column sorts
        QCOMPARE(w.model().list().front().number, 0x8000000000000000ull);
    }

    // Only the card number sorts, so only its title shows the sort arrow, whichever
    // title the user clicks.
    void onlyTheNumberTitleShowsTheSortArrow() {
        Window w;
        w.model().replaceList(numbered({300, 5, 70000}));
        QHeaderView* header = w.view().horizontalHeader();
        auto clickTitle = [&](int column) {
            const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(x, header->height() / 2));
        };
        QVERIFY(!header->isSortIndicatorShown());
        clickTitle(cards::kColNumber);
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), int(cards::kColNumber));
        QCOMPARE(w.model().list().front().number, 5u);
        for (int column : {cards::kColStatus, cards::kColName, cards::kColLimit}) {
            clickTitle(column);
            QCOMPARE(header->sortIndicatorSection(), int(cards::kColNumber));
            QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        }
        QCOMPARE(w.model().list().front().number, 5u);
        clickTitle(cards::kColNumber);
        QCOMPARE(header->sortIndicatorSection(), int(cards::kColNumber));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(w.model().list().front().number, 70000u);
    }

    void deleteRowAndClearList() {
        Window w;
        w.model().replaceList(numbered({1, 2, 3}));
        w.view().setCurrentIndex(w.model().index(2, cards::kColLimit));
        w.form->cardsPage->ui.btDel->click();
        QCOMPARE(w.model().size(), 2u);
        QCOMPARE(w.view().currentIndex().row(), 1);
        QCOMPARE(w.view().currentIndex().column(), int(cards::kColLimit));
        w.view().setCurrentIndex(w.model().index(0, 0));
        w.form->cardsPage->ui.btDel->click();
        QCOMPARE(w.model().list()[0].number, 2u);
        w.form->cardsPage->ui.btDel->click();  // the only card: the blank row is left
        QCOMPARE(w.model().size(), 0u);
        QCOMPARE(w.model().rowCount(), 1);
        QCOMPARE(w.cell(0, cards::kColStatus), QString());
        w.form->cardsPage->ui.btDel->click();  // nothing left to delete
        QCOMPARE(w.model().rowCount(), 1);

        w.model().replaceList(numbered({1, 2, 3}));
        w.form->cardsPage->ui.Button2->click();
        QCOMPARE(w.model().size(), 0u);
        QCOMPARE(w.model().rowCount(), 1);
    }

    void searchFooterFindsCellsBothWays() {
        Window w;
        auto list = numbered({1, 2, 3});
        list[0].name = "Иванов";
        list[2].name = "Сидоров-Иванов";
        w.model().replaceList(list);
        QLineEdit* text = w.form->cardsPage->ui.FamilyFindText;
        text->setText("иванов");
        w.form->cardsPage->ui.FamilyFindNext->click();
        QCOMPARE(w.view().currentIndex(), w.model().index(0, cards::kColName));
        w.form->cardsPage->ui.FamilyFindNext->click();
        QCOMPARE(w.view().currentIndex(), w.model().index(2, cards::kColName));
        w.form->cardsPage->ui.FamilyFindNext->click();  // round again
        QCOMPARE(w.view().currentIndex(), w.model().index(0, cards::kColName));
        w.form->cardsPage->ui.FamilyFindPrev->click();
        QCOMPARE(w.view().currentIndex(), w.model().index(2, cards::kColName));
        text->setText("Разовый");  // value names are searched as shown
        w.form->cardsPage->ui.FamilyFindPrev->click();
        QCOMPARE(w.view().currentIndex(), w.model().index(1, cards::kColMode));
        text->setText("nowhere");
        w.form->cardsPage->ui.FamilyFindNext->click();
        QCOMPARE(w.view().currentIndex(), w.model().index(1, cards::kColMode));
    }

    void cardCommandsNeedADevice() {
        Window w;
        w.form->cardsPage->ui.bReadCards->click();
        w.form->cardsPage->ui.btSaveCards->click();
        w.form->cardsPage->ui.DelButton2->click();
        QCOMPARE(w.log().count("Считыватель не подключен"), 3);
        w.form->cardsPage->ui.Button1->click();
        QVERIFY(w.log().contains("Карты не выделены"));
    }
};

QTEST_MAIN(CardTableTest)
#include "CardTableTest.moc"
