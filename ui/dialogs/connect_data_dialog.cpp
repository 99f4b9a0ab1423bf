/*
 * Wraps a DataSourceWidget in a dialog with save, cancel and, when the project already has a data
 * file, a disconnect button. Saving and disconnecting both end in accept, so the caller must check
 * `disconnect` before it reads the choice from dsw and add_new. The project is only read here, to
 * fill the widget and decide on the button.
 */
#include "ui/dialogs/connect_data_dialog.h"

#include "core/model/model.h"
#include "ui/dialogs/data_source_widget.h"
#include "ui/dialogs/dialog_kit.h"
#include "ui/widgets/screen_fit.h"
#include "ui/widgets/widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta {

ConnectDataDialog::ConnectDataDialog(const Project& project, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("קובץ נתונים"));
    keep_on_screen(*this, QSize(720, 520));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 18);
    layout->addWidget(title(QStringLiteral("קובץ הנתונים של הפרויקט"), QStringLiteral("H2")));
    layout->addWidget(
        muted(QStringLiteral("שדות עם אותו שם יתחברו אוטומטית לעמודות. עמודות חדשות יתווספו כשדות.")));
    // Made without a parent; adding it to the layout gives it to the dialog, which deletes it.
    dsw = new DataSourceWidget(project.datasource);
    layout->addWidget(dsw, 1);
    add_new = new QCheckBox(QStringLiteral("הוסף עמודות חדשות כשדות"));
    add_new->setChecked(true);
    layout->addWidget(add_new);

    auto* buttons = new QHBoxLayout;
    if (project.datasource) {
        disconnect_button = _btn(QStringLiteral("נתק קובץ"), false, [this] { _disconnect(); });
        disconnect_button->setObjectName(QStringLiteral("Danger"));
        buttons->addWidget(disconnect_button);
    }
    buttons->addStretch(1);
    buttons->addWidget(_btn(QStringLiteral("ביטול"), false, [this] { reject(); }));
    buttons->addWidget(_btn(QStringLiteral("שמור"), true, [this] { accept(); }));
    layout->addLayout(buttons);
    disconnect = false;
}

void ConnectDataDialog::_disconnect()
{
    // Set before accept, because whatever reacts to the acceptance reads this flag.
    disconnect = true;
    accept();
}

} // namespace orvanta
