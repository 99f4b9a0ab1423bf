/*
 * Builds a FieldDialog from a project, an optional field and a list of headers, then reads its
 * widgets or presses its buttons. One table covers how the column list is filled and which entry
 * is chosen. The other tests follow the result code through Save and Cancel. The dialogs are
 * neither shown nor run with exec(), so the result changes just through those clicks.
 */
#include "ui/dialogs/field_dialog.h"

#include "core/model/model.h"

#include "typing.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// The texts in list order, with the manual choice included as item 0.
QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

TEST(FieldDialog, ColumnChoices)
{
    Project p;
    // One project serves all cases, so the copies box is checked for the field with this name and
    // for no other case.
    p.copies_field = QStringLiteral("כמות");
    const FieldDef priced { "מחיר", "מחיר", "9.90" };
    const FieldDef manual { "הערה", "", "x" };
    const FieldDef copies { "כמות", "כמות", "1" };
    const QString none = QStringLiteral("(ללא, שדה ידני)");
    struct Case {
        const char* name;
        const FieldDef* field;
        QStringList headers;
        QStringList items;
        int current;
        QString data;
        bool copies;
    } cases[] = {
        /*0*/ { "new field", nullptr, { "קוד", "מחיר" }, { none, "קוד", "מחיר" }, 0, "", false },
        /*1*/ { "edit bound field", &priced, { "קוד", "מחיר" }, { none, "קוד", "מחיר" }, 2, "מחיר", false },
        /*2*/
        { "bound column missing: warning item", &priced, {}, { none, "⚠ מחיר (לא נמצאה)" }, 1, "מחיר",
            false },
        /*3*/ { "manual field: no warning", &manual, {}, { none }, 0, "", false },
        /*4*/ { "copies field starts checked", &copies, { "כמות" }, { none, "כמות" }, 1, "כמות", true },
        /*5*/
        { "a column named twice: the first", &priced, { "מחיר", "מחיר" }, { none, "מחיר", "מחיר" }, 1, "מחיר",
            false },
    };
    // The manual choice takes index 0, so header i is item i + 1: in case 1 the bound column is
    // header 1 and the current index is 2. In case 2 the warning is in the item's text alone,
    // while its data stays the plain column name, so saving would not lose the binding.
    for (const auto& c : cases) {
        FieldDialog dialog(p, c.field, c.headers);
        EXPECT_EQ(items(dialog.col), c.items) << c.name;
        EXPECT_EQ(dialog.col->currentIndex(), c.current) << c.name;
        EXPECT_EQ(dialog.col->currentData().toString(), c.data) << c.name;
        EXPECT_EQ(dialog.copies->isChecked(), c.copies) << c.name;
        EXPECT_EQ(dialog.name->text(), c.field ? c.field->name : QString()) << c.name;
        EXPECT_EQ(dialog.sample->text(), c.field ? c.field->sample : QString()) << c.name;
        EXPECT_EQ(dialog.windowTitle(), c.field ? QStringLiteral("שדה") : QStringLiteral("שדה חדש"));
    }
}

TEST(FieldDialog, BlankNameIsRefused)
{
    Project p;
    FieldDialog dialog(p);
    // A new QDialog already has the result 0, which equals Rejected. The value -1 tells a dialog
    // that is still open from one that was closed.
    dialog.setResult(-1);
    QPushButton* save = nullptr;
    for (auto* b : dialog.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("שמור")) save = b;
    ASSERT_TRUE(save);
    testing::type_text(dialog.name, QStringLiteral("   "));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), -1) << "a blank name leaves the dialog open";
    EXPECT_EQ(dialog.name->text(), QStringLiteral("   "));
    // The same dialog is used again, which shows that the refusal left it working.
    testing::type_text(dialog.name, QStringLiteral("מחיר"));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(FieldDialog, CancelRejectsWithABlankName)
{
    Project p;
    FieldDialog dialog(p);
    // Without this the final check would pass even if no button were found or the click did
    // nothing.
    dialog.setResult(-1);
    testing::type_text(dialog.name, QStringLiteral("  "));
    for (auto* b : dialog.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("ביטול")) QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
} // namespace orvanta
