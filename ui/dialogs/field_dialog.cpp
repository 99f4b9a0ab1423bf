/*
 * Builds the form for one data field, blank or filled from an existing one, and leaves the answers
 * in its widgets for the caller to read after acceptance. Neither the project nor the field is
 * changed here. Each column entry carries the header to store as item data, apart from its visible
 * text. The save button and Enter both lead to _ok, which keeps the dialog open while the name is
 * blank.
 */
#include "ui/dialogs/field_dialog.h"

#include "core/model/model.h"
#include "core/model/unicode_text.h"
#include "ui/dialogs/dialog_kit.h"
#include "ui/widgets/screen_fit.h"
#include "ui/widgets/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace orvanta {

FieldDialog::FieldDialog(
    const Project& project, const FieldDef* field, const QStringList& headers, QWidget* parent)
    : QDialog(parent)
{
    const bool edit = field != nullptr;
    setWindowTitle(edit ? QStringLiteral("שדה") : QStringLiteral("שדה חדש"));
    keep_on_screen(*this, QSize(420, 0));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 18);
    layout->setSpacing(10);
    layout->addWidget(
        title(edit ? QStringLiteral("עריכת שדה") : QStringLiteral("שדה חדש"), QStringLiteral("H2")));
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(8);

    name = new QLineEdit(edit ? field->name : QString());
    col = new QComboBox;
    col->addItem(QStringLiteral("(ללא, שדה ידני)"), QString());
    for (const QString& h : headers)
        col->addItem(h, h);
    // With a field bound to Price and headers Name and Cost, a fourth entry is added after them.
    // The warning sign is in the visible text only; the data is plain Price, so saving untouched
    // keeps the binding.
    if (edit && !field->column.isEmpty() && !headers.contains(field->column))
        // A binding to a column the loaded table lacks stays visible and kept unless changed.
        col->addItem(QStringLiteral("⚠ ") + field->column + QStringLiteral(" (לא נמצאה)"), field->column);
    const QString wanted = edit ? field->column : QString();
    // Searches the stored data, not the visible text. With the entries none, A and B, column B
    // gives index 2; no match gives -1, which max turns into 0, the entry for no column.
    col->setCurrentIndex(std::max(0, col->findData(wanted)));
    sample = new QLineEdit(edit ? field->sample : QString());
    copies = new QCheckBox(QStringLiteral("זו עמודת כמות העותקים להדפסה"));
    // Testing edit first also guards the null field: a new field starts unticked and its name is
    // never looked up.
    copies->setChecked(edit && project.copies_field == field->name);

    grid->addWidget(muted(QStringLiteral("שם השדה")), 0, 0);
    grid->addWidget(name, 0, 1);
    grid->addWidget(muted(QStringLiteral("עמודה בקובץ")), 1, 0);
    grid->addWidget(col, 1, 1);
    grid->addWidget(muted(QStringLiteral("ערך לדוגמה")), 2, 0);
    grid->addWidget(sample, 2, 1);
    layout->addLayout(grid);
    layout->addWidget(copies);
    layout->addWidget(muted(QStringLiteral("שינוי שם השדה מעדכן אוטומטית את כל האלמנטים שמקושרים אליו."),
        QStringLiteral("Faint")));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(_btn(QStringLiteral("ביטול"), false, [this] { reject(); }));
    QPushButton* save = _btn(QStringLiteral("שמור"), true, [this] { _ok(); });
    buttons->addWidget(save);
    layout->addLayout(buttons);
    // Enter after typing saves (a blank name still does nothing); it never reaches "ביטול".
    make_main_action(*this, save);
}

void FieldDialog::_ok()
{
    // Trimming serves the test only. The text box keeps what was typed, so spaces around a valid
    // name reach the caller.
    if (!trim_unicode(name->text()).isEmpty()) accept();
}

} // namespace orvanta
