/*
 * Turns a list of screens into a JSON configuration file for Qt's offscreen platform and points
 * QT_QPA_PLATFORM at it. Qt reads that variable while the application object is being created, so
 * the call has to come before that.
 */
#include "gui/app/OffscreenScreens.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

namespace zr::gui {

bool drawOffscreenOn(const std::vector<OffscreenScreen>& screens, const QString& folder) {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // Only the bare name matches: a value that already carries options, such as
    // "offscreen:configfile=...", is left as it is.
    if (platform != QLatin1String("offscreen")) return true;
    QJsonArray list;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const OffscreenScreen& s = screens[i];
        // Qt orders the screens by name: the number keeps the order given.
        list.append(QJsonObject{{"name", QString::number(i) + " " + s.name},
                                {"x", s.geometry.x()},
                                {"y", s.geometry.y()},
                                {"width", s.geometry.width()},
                                {"height", s.geometry.height()},
                                {"logicalDpi", 96},
                                {"logicalBaseDpi", 96},
                                {"dpr", 1.0}});
    }
    const QString path = QDir(folder).filePath("offscreen-screens.json");
    QFile file(path);
    const QByteArray json = QJsonDocument(QJsonObject{{"screens", list}}).toJson();
    // A short write counts as a failure too. The variable is set only after the file is complete,
    // so it is still untouched here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(json) != json.size())
        return false;
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toLocal8Bit());
    return true;
}

}  // namespace zr::gui
