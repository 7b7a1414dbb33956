# Precompiled headers: the standard library, Qt and GoogleTest headers that nearly every
# file of a target includes are parsed once per target instead of once per file, which
# is most of the time a clean build takes. Only headers from outside the project go
# here (and tests/gui/GuiTestMain.h, which must come first in the GUI tests), so that a
# change to our own headers never rebuilds a precompiled one. Turn them
# off with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON (e.g. to check that every file
# includes what it uses).

set(ZR_STD_PCH_HEADERS
  <algorithm> <array> <chrono> <cstddef> <cstdint> <cstdio> <functional> <map> <memory>
  <optional> <span> <string> <string_view> <vector>)

set(ZR_QT_PCH_HEADERS ${ZR_STD_PCH_HEADERS}
  <QtCore/QObject> <QtCore/QString> <QtCore/QTimer> <QtWidgets/QApplication>
  <QtWidgets/QCheckBox> <QtWidgets/QComboBox> <QtWidgets/QGridLayout> <QtWidgets/QGroupBox>
  <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QPushButton> <QtWidgets/QWidget>)

set(ZR_GTEST_PCH_HEADERS ${ZR_STD_PCH_HEADERS} <gtest/gtest.h>)

# The core, the simulator and zrctl: plain C++.
function(zr_precompile_std target)
  target_precompile_headers(${target} PRIVATE ${ZR_STD_PCH_HEADERS})
endfunction()

function(zr_precompile_qt target)
  target_precompile_headers(${target} PRIVATE ${ZR_QT_PCH_HEADERS})
endfunction()

function(zr_precompile_gtest target)
  target_precompile_headers(${target} PRIVATE ${ZR_GTEST_PCH_HEADERS})
endfunction()
