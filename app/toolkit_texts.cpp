#include "app/toolkit_texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace orvanta {

QStringList toolkit_catalogue_folders()
{
    return { QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QStringLiteral("/usr/share/qt5/translations") };
}

ToolkitTexts install_toolkit_texts(QCoreApplication& app, const QStringList& folders)
{
    ToolkitTexts installed;
    // "qt_he" only names the module catalogues it depends on; "qtbase_he" holds the widgets' texts.
    for (const QString& folder : folders) {
        for (const QString& name : { QStringLiteral("qt_he.qm"), QStringLiteral("qtbase_he.qm") }) {
            const QString file = QDir(folder).filePath(name);
            if (!QFileInfo::exists(file)) continue;
            auto* toolkit = new QTranslator(&app);
            if (toolkit->load(file) && !toolkit->isEmpty()) {
                app.installTranslator(toolkit);
                installed.toolkit_catalogue = file;
                break;
            }
            delete toolkit;
        }
        if (!installed.toolkit_catalogue.isEmpty()) break;
    }
    // Installed last, so its few texts win over the toolkit's.
    auto* own = new QTranslator(&app);
    if (own->load(QStringLiteral(":/i18n/orvanta_he.qm"))) {
        app.installTranslator(own);
        installed.own_catalogue = true;
    } else {
        delete own;
    }
    return installed;
}

} // namespace orvanta
