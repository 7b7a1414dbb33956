// The card list page holding 10000 cards, in both languages: every column title and
// every value its cells can show fits its column, and the table scrolls through all the
// cards. ZR_GUI_SHOTS=DIR keeps a picture of the page for looking at.
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QListWidget>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

#include "GuiFixture.h"
#include "core/app/Language.h"
#include "core/app/ValueTables.h"
#include "core/cards/CardCells.h"
#include "gui/cards/CardListModel.h"
#include "gui/cards/CardTableView.h"
#include "gui/cards/CardsPage.h"

using namespace zr;

namespace {

// Builds a full table of cards and measures, in each language, whether its texts fit the column
// widths the view has given itself. The settings file names the language before the form is made,
// and the page is made current before anything is measured. The check adds each misfit to one
// string list and fails only at the end, so the message names them together and the pictures are
// saved even when columns are too narrow. The rows vary their coded fields at different rates,
// include an empty name and make the table long enough to scroll.
cards::CardList tenThousandCards() {
    static const char* names[] = {"Иванов", "Петров-Водкин", "Smith", "", "Константинопольский"};
    cards::CardList list;
    for (std::size_t i = 0; i < cards::kMaxCards; ++i) {
        cards::TInfoRow r;
        r.number = 6011168 + i * 7919;
        r.format = static_cast<int>(i % 3);
        r.status = static_cast<int>(i % 2);
        r.cardType = static_cast<int>((i / 2) % 2);
        r.category = static_cast<int>((i / 3) % 2);
        r.mode = static_cast<int>(i % 3);
        r.limit = static_cast<int>((i * 37) % 65536);
        r.name = names[i % 5];
        list.push_back(r);
    }
    return list;
}

// Returns the width in pixels of the widest name, or 0 for an empty table. The names come from
// text(), which takes no language, so the form must have applied its language setting before this
// is called.
int widestName(const QFontMetrics& metrics, std::span<const app::TextPair> table) {
    int w = 0;
    for (const auto& name : table)
        w = std::max(w, metrics.horizontalAdvance(QString::fromUtf8(name.text())));
    return w;
}

}  // namespace

class CardPageLookTest : public QObject {
    Q_OBJECT

  private slots:
    void tenThousandCardsShowWhole_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("Russian") << "Russian";
        QTest::newRow("English") << "English";
    }
    void tenThousandCardsShowWhole() {
        QFETCH(QString, language);
        test::GuiHome home;
        home.writeSettings("[COMMON]\r\nLanguage=" + language + "\r\n");
        auto form = test::makeForm();
        form->show();
        // Qt lays out only the current page of a tab widget, so without this the column widths
        // below would not be those the user sees.
        form->pcCardControl->setCurrentWidget(form->cardsPage);
        gui::CardTableView& view = *form->cardsPage->ui.Family;
        form->cardsPage->cardList->replaceList(tenThousandCards());
        // One card number in three notations: 0x5bb920 = 91 * 65536 + 47392 = 6011168.
        for (const char* card : {"5bb920", "091.47392", "6011168"})
            form->cardsPage->ui.lbReadingCard->addItem(card);
        view.setCurrentIndex(form->cardsPage->cardList->index(2, cards::kColNumber));
        QApplication::processEvents();

        QCOMPARE(view.model()->rowCount(), 10000);
        QVERIFY(view.verticalScrollBar()->maximum() > 0);
        const QFontMetrics titles(view.horizontalHeader()->font());
        const QFontMetrics cells(view.font());
        QStringList clipped;
        // The 8 pixels are room beside the text: a title 60 pixels wide needs a column of at least
        // 68.
        for (int c = 0; c < cards::kCardColumns; ++c) {
            const QString title = view.model()->headerData(c, Qt::Horizontal).toString();
            if (titles.horizontalAdvance(title) + 8 > view.columnWidth(c))
                clipped << "title " + title;
        }
        const struct {
            int column;
            std::span<const app::TextPair> names;
        } coded[] = {{cards::kColStatus, app::kStatusNames},
                     {cards::kColType, app::kCardTypeNames},
                     {cards::kColFormat, app::kFormatNames},
                     {cards::kColCategory, app::kCategoryNames},
                     {cards::kColMode, app::kModeNames}};
        // Whole name tables are measured, so a value is checked even if no row happens to show it.
        for (const auto& c : coded)
            if (widestName(cells, c.names) + 8 > view.columnWidth(c.column))
                clipped << "values of column " + QString::number(c.column);
        if (cells.horizontalAdvance("000.00000000") > view.columnWidth(cards::kColNumber))
            clipped << "card numbers";
        // Everything fits the table without a horizontal scroll bar.
        int total = 0;
        // The viewport leaves out the space taken by the vertical scroll bar, which a list this
        // long needs.
        for (int c = 0; c < cards::kCardColumns; ++c) total += view.columnWidth(c);
        if (total > view.viewport()->width()) clipped << "columns wider than the table";
        // The pictures come first, so that a page that fails can be looked at.
        const QString shots = qEnvironmentVariable("ZR_GUI_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            QVERIFY(form->grab().save(QString("%1/cards-10000-%2.png").arg(shots, language)));
            view.scrollToBottom();
            // Lets the view finish scrolling before the second picture is taken.
            QApplication::processEvents();
            QVERIFY(form->grab().save(QString("%1/cards-10000-%2-end.png").arg(shots, language)));
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(", ")));
    }
};

QTEST_MAIN(CardPageLookTest)
#include "CardPageLookTest.moc"
