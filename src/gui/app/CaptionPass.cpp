/*
 * Writes each entry of the caption table through applyCaption in the current language, then
 * handles what the table alone cannot: two captions picked by CaptionState, and the combo box
 * lists. Nothing is remembered between runs, so a changed language or state shows only after
 * another pass.
 */
#include "gui/app/CaptionPass.h"

#include <QComboBox>
#include <QWidget>

#include "core/app/CaptionTable.h"
#include "core/app/Language.h"
#include "core/app/ValueTables.h"
#include "gui/app/CaptionTarget.h"

namespace zr::gui {

namespace {

QString chosen(const app::TextPair& pair) {
    return QString::fromUtf8(app::tr2(pair.ru, pair.en));
}

}  // namespace

void runCaptionPass(QWidget* root, const app::ValueTables& tables, const CaptionState& state) {
    for (const auto& e : app::captionEntries()) {
        QString text = chosen(e.text);
        if (e.kind == app::CaptionKind::TextWithSupportEmail) text += state.supportEmail;
        applyCaption(root, e.object, e.kind, e.index, text);
    }
    // Comes after the table loop, so the caption for the test's present state wins over a table
    // text for the same button.
    applyCaption(
        root, "Button7", app::CaptionKind::Text, 0,
        chosen(state.ioTestRunning ? app::kIoTestRunningCaption : app::kIoTestIdleCaption));

    for (const auto& list : app::captionLists()) {
        auto* box = root->findChild<QComboBox*>(QString::fromLatin1(list.object));
        if (!box) continue;
        QStringList items;
        for (const auto& item : list.items) items << chosen(item);
        refillListInPlace(box, items);
    }
    // The output lists may offer fewer modes than there are; each item carries its mode.
    for (const char* name : app::kOutputModeLists) {
        // The item's data and not its row picks the name: a list offering only modes 0 and 3 has
        // mode 3 in row 1, and that row takes outputModeNames[3].
        auto* box = root->findChild<QComboBox*>(QString::fromLatin1(name));
        if (!box) continue;
        for (int i = 0; i < box->count(); ++i) {
            const int mode = box->itemData(i).toInt();
            if (mode >= 0 && mode < static_cast<int>(tables.outputModeNames.size()))
                box->setItemText(i, QString::fromStdString(tables.outputModeNames[mode]));
        }
    }

    applyCaption(
        root, "tbutSearch", app::CaptionKind::Text, 0,
        chosen(state.searchRunning ? app::kSearchRunningCaption : app::kSearchIdleCaption));
}

}  // namespace zr::gui
