#pragma once

#include <QObject>
#include <functional>

#include "core/config/OutputEditor.h"
#include "gui/widgets/WarningBox.h"

namespace zr::gui {

struct SettingsPageUi;

// The editors of the readers' two open-collector outputs on the settings page: each
// output's value fields and their labels follow its mode, and the combinations the
// device cannot serve (two outputs on the ignition input, Wiegand on both) are refused
// with a message box and undone at once.
class OutputEditors : public QObject {
    Q_OBJECT
  public:
    OutputEditors(const SettingsPageUi& ui, QObject* parent);

    // The modes last read from or written to the device; a refused choice falls back to
    // them. Both 0 until a device was read.
    std::function<config::ImageModes()> imageModes;
    ShowWarning showWarning;

    // Rebuilds output x's labels and value fields for its mode (x is 0 or 1).
    void rebuild(int x);
    // Both outputs, output 1 first: after a read, a loss and a change of language.
    void rebuildBoth();

  private:
    config::OutputsState state() const;
    void show(const config::OutputsState& state);
    void apply(const config::OutputsOutcome& outcome);
    void modeChosen(int x);
    void inversionClicked(int x);

    const SettingsPageUi& ui_;
};

}  // namespace zr::gui
