/*
 * Runs the editors of the two outputs by moving their controls into a plain state and back. A
 * user's action takes the path state(), then a config rule, then show(), so the rules never see a
 * widget. Both outputs travel together, because a rule is given the whole state along with the
 * index of the output concerned. Value fields are limited separately, at each change of their
 * text.
 */
#include "gui/config/OutputEditors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "core/config/EditFieldRules.h"
#include "gui/config/SettingsPageUi.h"
#include "gui/widgets/KeyFilter.h"

namespace zr::gui {

namespace {

// One output's controls, by output index.
struct OutputUi {
    // The pointers are borrowed from the page, and the set is put together anew at each use.
    QGroupBox* group;
    QComboBox* mode;
    QCheckBox* invert;
    QLabel* label1;
    QLineEdit* value1;
    QLabel* label2;
    QLineEdit* value2;
};

// Index 0 is the first output and any other value the second; callers here pass 0 or 1.
OutputUi outputUi(const SettingsPageUi& ui, int x) {
    if (x == 0)
        return {ui.gbOK1,         ui.cbModeOK1,     ui.cbOK1,        ui.lbValue_1_OK1,
                ui.teValue_1_OK1, ui.lbValue_2_OK1, ui.teValue_2_OK1};
    return {ui.gbOK2,         ui.cbModeOK2,     ui.cbOK2,        ui.lbValue_1_OK2,
            ui.teValue_1_OK2, ui.lbValue_2_OK2, ui.teValue_2_OK2};
}

// A value field holds at most 60000: the device takes no more.
void limitValue(QLineEdit* field) {
    const std::string text = field->text().toStdString();
    const std::string limited = config::limitOutputValue(text);
    // setText brings the handler back here; the comparison ends that as soon as the text is within
    // the limit.
    if (limited != text) field->setText(QString::fromStdString(limited));
}

}  // namespace

OutputEditors::OutputEditors(const SettingsPageUi& ui, QObject* parent) : QObject(parent), ui_(ui) {
    imageModes = [] { return config::ImageModes{0, 0}; };
    for (int x = 0; x < 2; ++x) {
        const OutputUi o = outputUi(ui_, x);
        // activated and clicked answer to the user only, so show() can set the list and the box
        // without starting a rule again. x is copied into the lambda, since the loop moves on.
        connect(o.mode, &QComboBox::activated, this, [this, x] { modeChosen(x); });
        connect(o.invert, &QCheckBox::clicked, this, [this, x] { inversionClicked(x); });
        for (QLineEdit* value : {o.value1, o.value2}) {
            KeyFilter::install(value, config::acceptsDecimalKey);
            connect(value, &QLineEdit::textChanged, this, [value] { limitValue(value); });
        }
    }
}

config::OutputsState OutputEditors::state() const {
    config::OutputsState s;
    for (int x = 0; x < 2; ++x) {
        const OutputUi o = outputUi(ui_, x);
        config::OutputControls& c = s[static_cast<std::size_t>(x)];
        const int index = o.mode->currentIndex();
        // The mode is the data stored with the entry, not its position in the list; no selection
        // becomes nullopt.
        c.mode = index < 0 ? std::nullopt : std::optional<int>(o.mode->itemData(index).toInt());
        c.inverted = o.invert->isChecked();
        c.groupEnabled = o.group->isEnabled();
        // isHidden tells whether the field itself was hidden. isVisible would also be false while
        // the page is not on screen, and the state would then lose the field.
        c.value1Shown = !o.value1->isHidden();
        c.value2Shown = !o.value2->isHidden();
        c.value1Label = o.label1->text().toStdString();
        c.value2Label = o.label2->text().toStdString();
    }
    return s;
}

void OutputEditors::show(const config::OutputsState& s) {
    for (int x = 0; x < 2; ++x) {
        const OutputUi o = outputUi(ui_, x);
        const config::OutputControls& c = s[static_cast<std::size_t>(x)];
        // A mode the list does not offer gives -1 from findData and leaves nothing selected, as a
        // missing mode does.
        o.mode->setCurrentIndex(c.mode ? o.mode->findData(*c.mode) : -1);
        o.invert->setChecked(c.inverted);
        o.group->setEnabled(c.groupEnabled);
        o.label1->setText(QString::fromStdString(c.value1Label));
        o.label2->setText(QString::fromStdString(c.value2Label));
        o.label1->setVisible(c.value1Shown);
        o.value1->setVisible(c.value1Shown);
        o.label2->setVisible(c.value2Shown);
        o.value2->setVisible(c.value2Shown);
    }
}

void OutputEditors::apply(const config::OutputsOutcome& outcome) {
    // The controls take the new state before the warning is raised, so the user reads it over the
    // final values. Without showWarning the warning is dropped.
    show(outcome.state);
    if (outcome.warning && showWarning)
        showWarning(QString::fromStdString(outcome.warning->caption),
                    QString::fromStdString(outcome.warning->text));
}

void OutputEditors::rebuild(int x) {
    apply(config::rebuildOutputEditor(state(), x, imageModes()));
}

// The second call reads the controls afresh and so builds on whatever the first one changed.
void OutputEditors::rebuildBoth() {
    rebuild(0);
    rebuild(1);
}

void OutputEditors::modeChosen(int x) {
    apply(config::outputModeChosen(state(), x, imageModes()));
}

// This rule returns a bare state with no warning, so it goes straight to show() and needs no image
// modes.
void OutputEditors::inversionClicked(int x) {
    show(config::inversionClicked(state(), x));
}

}  // namespace zr::gui
