// The file dialog's columns as a shop owner reads them: opened through the prompts layer, the
// texts read from the dialog's own list.
#include "ui/widgets/prompts_file_columns.h"

#include "tests/support/program_looks.h"
#include "tests/support/temp_environment.h"
#include "tests/ui/dialogs/typing.h"
#include "ui/widgets/prompts.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>

namespace orvanta::testing {
namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// A row of the dialog's detail list: name, size, type and date as shown.
QStringList row_texts(const QAbstractItemModel& model, const QModelIndex& parent, int row)
{
    QStringList texts;
    for (int column = 0; column < model.columnCount(parent); ++column)
        texts << model.index(row, column, parent).data().toString();
    return texts;
}

// The rows of the folder the dialog shows, once the toolkit's thread has described every one.
std::vector<QStringList> shown_rows(QFileDialog& dialog)
{
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list || !list->model()) return {};
    const QAbstractItemModel& model = *list->model();
    const bool described = QTest::qWaitFor([&] {
        const QModelIndex root = list->rootIndex();
        if (model.rowCount(root) < 2) return false;
        for (int row = 0; row < model.rowCount(root); ++row)
            if (model.index(row, 2, root).data().toString().isEmpty()) return false;
        return true;
    });
    if (!described) return {};
    std::vector<QStringList> rows;
    for (int row = 0; row < model.rowCount(list->rootIndex()); ++row)
        rows.push_back(row_texts(model, list->rootIndex(), row));
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The room a column leaves beside `text` drawn in it (negative: the list shortens the text).
int room_for(QFileDialog& dialog, int column, const QString& text)
{
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    const int text_margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    return list->header()->sectionSize(column) - list->fontMetrics().horizontalAdvance(text)
        - 2 * text_margin;
}

TEST(FileDialogColumns, SizeTypeAndDateAreHebrewWhateverTheSystemsLocale)
{
    TempHome home;
    ProgramLooks looks;
    const QString folder = home.file(u8("טבלאות"));
    QDir().mkpath(folder + u8("/ספקים"));
    const QString table = QDir(folder).filePath(u8("מחירים.csv"));
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(500, 'x'));
    file.flush();
    ASSERT_TRUE(
        file.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7)), QFileDevice::FileModificationTime));
    file.close();

    std::vector<QStringList> rows;
    int date_room = 0;
    int dialogs = 0;
    QString chosen;
    {
        // First Escape leaves the dialog; then the typed name and Enter choose the table.
        const prompts::ScopedDialogs answer([&](QDialog& dialog) {
            auto* file_dialog = qobject_cast<QFileDialog*>(&dialog);
            if (!file_dialog) return int(QDialog::Rejected);
            ++dialogs;
            dialog.show();
            auto* name = file_dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (dialogs == 1) {
                rows = shown_rows(*file_dialog);
                date_room = room_for(*file_dialog, 3, rows.empty() ? QString() : rows[0].value(3));
                QTest::keyClick(name, Qt::Key_Escape);
            } else {
                name->clear();
                type_text(name, u8("מחירים.csv"));
                QTest::keyClick(name, Qt::Key_Return);
            }
            return dialog.result();
        });
        const QString filter = u8("טבלאות (*.csv *.xlsx *.xls)");
        EXPECT_TRUE(prompts::open_file_name(nullptr, u8("בחירת טבלה"), folder, filter).isEmpty());
        chosen = prompts::open_file_name(nullptr, u8("בחירת טבלה"), folder, filter);
    }
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(chosen, table);

    // Hebrew as the shop's own desktop writes it: bytes in words, day.month.year, the
    // description the desktop's MIME database gives in Hebrew; the folder has no size.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], QStringList({ u8("מחירים.csv"), u8("500 בייט"), u8("מסמך CSV"), "5.3.2024 14:07" }));
    EXPECT_GE(date_room, 0) << "the date is cut short in its column";
    EXPECT_EQ(rows[1].value(0), u8("ספקים"));
    EXPECT_EQ(rows[1].value(1), QString());
    EXPECT_TRUE(
        QRegularExpression(R"(^\d{1,2}\.\d{1,2}\.\d{4} \d{1,2}:\d{2}$)").match(rows[1].value(3)).hasMatch())
        << rows[1].value(3).toStdString();
}

// The Hebrew columns change nothing of what the dialogs choose: a typed name and Enter.
TEST(FileDialogColumns, EveryFileDialogStillChoosesWithEnter)
{
    TempHome home;
    const QString folder = home.file(u8("טבלאות"));
    QDir().mkpath(folder + u8("/ספקים"));
    QFile(QDir(folder).filePath(u8("מחירים.csv"))).open(QIODevice::WriteOnly);
    const struct {
        const char* what;
        std::function<QString()> open;
        const char* typed;
    } cases[] = {
        /* 0 */ {
            "open", [&] { return prompts::open_file_name(nullptr, "", folder, "*.csv"); }, "מחירים.csv" },
        /* 1 */
        { "save", [&] { return prompts::save_file_name(nullptr, "", folder, "*.tvlx"); }, "חדש.tvlx" },
        /* 2 */ { "folder", [&] { return prompts::existing_directory(nullptr, "", folder); }, "ספקים" },
    };
    for (const auto& c : cases) {
        const prompts::ScopedDialogs answer([&](QDialog& dialog) {
            dialog.show();
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->clear();
            type_text(name, u8(c.typed));
            QTest::keyClick(name, Qt::Key_Return);
            return dialog.result();
        });
        EXPECT_EQ(c.open(), QDir(folder).filePath(u8(c.typed))) << c.what;
    }
}

TEST(FileDialogColumns, HebrewDescriptionsOfTheMimeDatabase)
{
    const struct {
        const char* mime_name;
        const char* hebrew;
    } cases[] = {
        /* 0 */ { "text/csv", "מסמך CSV" },
        /* 1 */ { "inode/directory", "תיקייה" },
        /* 2 */ { "application/x-no-such-type", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(prompts::hebrew_mime_comment(c.mime_name), u8(c.hebrew)) << c.mime_name;
}

} // namespace
} // namespace orvanta::testing
