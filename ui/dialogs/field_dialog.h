#pragma once
// The dialog that creates or edits one data field: name, bound column, sample and whether it gives
// the copies. It refuses a blank name and leaves every other check to the caller.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace orvanta {

struct FieldDef;
struct Project;

class FieldDialog : public QDialog {
    Q_OBJECT
public:
    // field null: a new field. headers: the loaded table's column headers (empty without a table).
    FieldDialog(const Project& project, const FieldDef* field = nullptr, const QStringList& headers = {},
        QWidget* parent = nullptr);

    // Accepts only with a name that is not blank.
    void _ok();

    QLineEdit* name;
    // Item data: the column header to store, the empty text for no column.
    QComboBox* col;
    QLineEdit* sample;
    QCheckBox* copies;
};

} // namespace orvanta
