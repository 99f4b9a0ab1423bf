#pragma once
// The toolkit draws some texts itself (file dialogs, the menu of a text box, standard buttons).
// They are shown in Hebrew, as the rest of the program, whatever the system's language.
#include <QString>
#include <QStringList>

class QCoreApplication;

namespace orvanta {

// The folders searched, in order, for the toolkit's Hebrew catalogue: Qt 6's own translations
// folder, then Qt 5's, whose "qtbase_he.qm" Qt 6 reads as well.
QStringList toolkit_catalogue_folders();

struct ToolkitTexts {
    QString toolkit_catalogue; // the file loaded; empty when none was found
    bool own_catalogue = false; // ours, built into the program, for what the toolkit's leaves in English
};

// Installs the toolkit's catalogue from the first folder that holds one, then ours, which is asked
// first. A missing catalogue is no error: those texts stay in English and the program starts as before.
ToolkitTexts install_toolkit_texts(
    QCoreApplication& app, const QStringList& folders = toolkit_catalogue_folders());

} // namespace orvanta
