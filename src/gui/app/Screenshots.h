#pragma once

#include <QString>

namespace zr::gui {

class TForm1;
class TForm2;

// Saves the main window once per page (FOLDER/<page>.png, each page in front, hidden
// pages included) and the decoder window (FOLDER/TForm2.png). Returns the names of the
// files it could not write, empty on success.
QStringList saveScreenshots(TForm1& main, TForm2& decoder, const QString& folder);

}  // namespace zr::gui
