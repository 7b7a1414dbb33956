/*
 * Keeps one translator for Qt's own texts, made on the first call for Russian and reused on later
 * switches; for another language it is only uninstalled.
 */
#include "gui/app/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace zr::gui {

void installQtTranslations(app::Language language) {
    // Owned by the application object, so gone with it.
    static QPointer<QTranslator> russian;
    auto* app = QCoreApplication::instance();
    if (!app) return;
    if (language != app::Language::Russian) {
        if (russian) QCoreApplication::removeTranslator(russian);
        return;
    }
    if (!russian) {
        russian = new QTranslator(app);
        const QStringList folders{
            QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QDir(QCoreApplication::applicationDirPath()).filePath("translations")};
        bool loaded = false;
        // The first folder that has the file wins, Qt's own before the program's.
        for (const QString& folder : folders)
            if ((loaded = russian->load(QStringLiteral("qtbase_ru"), folder))) break;
        if (!loaded) {
            // Deleting the translator empties the QPointer, so the next call for Russian looks for
            // the file again.
            delete russian.data();
            return;
        }
    }
    QCoreApplication::installTranslator(russian);
}

}  // namespace zr::gui
