/*
 * Checks that installing two catalogues, the toolkit's Hebrew one and the program's own, gives
 * Hebrew texts in the file dialog, text box menus and standard buttons, and that file errors keep
 * the program's wording. ScopedToolkitTexts installs them when a test begins and takes them out
 * when it ends. Tests that need the toolkit's catalogue skip themselves where it is not installed;
 * the last one runs with folders that lack it.
 */
#include "app/toolkit_texts.h"

#include "core/model/model.h"

#include "tests/support/temp_environment.h"
#include "tests/ui/dialogs/typing.h"
#include "ui/dialogs/data_source_widget.h"
#include "ui/widgets/prompts.h"

#include <QAbstractFileIconProvider>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

#include <memory>

namespace orvanta {
namespace {

// The catalogues for the life of a test; the other screen tests run with the toolkit's English.
class ScopedToolkitTexts {
public:
    explicit ScopedToolkitTexts(const QStringList& folders = toolkit_catalogue_folders())
        : installed(install_toolkit_texts(*qApp, folders))
    {
    }
    ~ScopedToolkitTexts()
    {
        // Finds the translators as direct children of the application, so the installer must
        // parent them there. findChildren returns a list of its own, which makes deleting inside
        // the loop possible.
        for (QTranslator* translator : qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    const ToolkitTexts installed;
};

QStringList menu_texts(std::unique_ptr<QMenu> menu)
{
    QStringList texts;
    // The menu belongs to this function and dies at its end, so the texts are copied out. A text
    // such as Undo, tab, Ctrl+Z is cut at the tab.
    for (const QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text().section(u'\t', 0, 0); // without the shortcut
    return texts;
}

bool toolkit_catalogue_present()
{
    for (const QString& folder : toolkit_catalogue_folders())
        if (QFileInfo::exists(QDir(folder).filePath("qtbase_he.qm"))) return true;
    return false;
}

// What a shop owner reads in the data-file picker's dialog: taken from the dialog's own widgets.
struct DialogTexts {
    QStringList buttons;
    QString look_in, file_name, file_type;
    QStringList name_menu;
    QString folder_type;
};

// Finds the widgets by the object names Qt gives them in its own file dialog, so it needs that
// dialog and not the platform's native one. It leaves an x typed in the file name box, so the
// caller should not go on to choose a file with the dialog.
DialogTexts read_dialog(QFileDialog& dialog, const QString& folder)
{
    DialogTexts texts;
    for (const QAbstractButton* button : dialog.findChild<QDialogButtonBox*>("buttonBox")->buttons())
        texts.buttons << button->text();
    texts.look_in = dialog.findChild<QLabel*>("lookInLabel")->text();
    texts.file_name = dialog.findChild<QLabel*>("fileNameLabel")->text();
    texts.file_type = dialog.findChild<QLabel*>("fileTypeLabel")->text();
    auto* name_edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    name_edit->setText("x");
    name_edit->selectAll();
    texts.name_menu = menu_texts(std::unique_ptr<QMenu>(name_edit->createStandardContextMenu()));
    texts.folder_type = dialog.iconProvider()->type(QFileInfo(folder));
    return texts;
}

TEST(ToolkitTexts, DataFilePickerDialogSpeaksHebrew)
{
    if (!toolkit_catalogue_present())
        GTEST_SKIP() << "the toolkit's Hebrew catalogue is not installed (qt6-translations-l10n)";
    testing::TempHome home;
    // Must exist, because read_dialog asks for the type name of a real folder.
    QDir(home.path()).mkdir("ספקים");
    const QString table = home.file("מחירים.csv");
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("שם,מחיר\nחלב,6.90\n");
    file.close();

    const ScopedToolkitTexts texts;
    ASSERT_FALSE(texts.installed.toolkit_catalogue.isEmpty());
    ASSERT_TRUE(texts.installed.own_catalogue);
    DataSourceWidget picker;
    DialogTexts seen;
    int dialogs = 0;
    {
        // The first time Escape leaves the dialog; the second time a typed name and the Open button choose
        // the table.
        const prompts::ScopedDialogs answer([&](QDialog& dialog) {
            auto* file_dialog = qobject_cast<QFileDialog*>(&dialog);
            // Another kind of dialog is turned away uncounted, so the count of 2 below covers file
            // dialogs only.
            if (!file_dialog) return int(QDialog::Rejected);
            ++dialogs;
            dialog.show();
            if (dialogs == 1) {
                seen = read_dialog(*file_dialog, home.file("ספקים"));
                QTest::keyClick(&dialog, Qt::Key_Escape);
            } else {
                auto* name_edit = file_dialog->findChild<QLineEdit*>("fileNameEdit");
                name_edit->clear();
                testing::type_text(name_edit, "מחירים.csv");
                // The completion list may offer the folder of the same name; the button takes what was typed.
                if (QCompleter* completer = name_edit->completer()) completer->popup()->hide();
                QPushButton* open
                    = file_dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open);
                QTest::mouseClick(open, Qt::LeftButton);
            }
            // No exec() runs here: the simulated key or click has already closed the dialog, so
            // its result is set.
            return dialog.result();
        });
        picker.browse();
        EXPECT_TRUE(picker.path->text().isEmpty()) << "Escape chooses nothing";
        picker.browse();
    }
    ASSERT_EQ(dialogs, 2);
    // Only the bare file name was typed, so the full path shows that it was resolved against the
    // folder the dialog had open.
    EXPECT_EQ(picker.path->text(), table);

    EXPECT_EQ(seen.buttons, QStringList({ "&פתח", "ביטול" }));
    EXPECT_EQ(seen.look_in, "חפש בתוך:");
    EXPECT_EQ(seen.file_name, "&שם קובץ:");
    EXPECT_EQ(seen.file_type, "קבצים מסוג:");
    EXPECT_EQ(
        seen.name_menu, QStringList({ "&בטל", "בצע &שוב", "&גזור", "הע&תק", "ה&דבק", "מחק", "בחר הכל" }));
    // Left in English by the toolkit's catalogue; ours has it.
    EXPECT_EQ(seen.folder_type, "תיקייה");
}

TEST(ToolkitTexts, TextBoxMenusAndStandardButtonsSpeakHebrew)
{
    if (!toolkit_catalogue_present())
        GTEST_SKIP() << "the toolkit's Hebrew catalogue is not installed (qt6-translations-l10n)";
    const ScopedToolkitTexts texts;
    QPlainTextEdit notes;
    notes.setPlainText("חלב");
    notes.selectAll();
    EXPECT_EQ(menu_texts(std::unique_ptr<QMenu>(notes.createStandardContextMenu())),
        QStringList({ "&בטל", "בצע &שוב", "&גזור", "הע&תק", "ה&דבק", "מחק", "בחר הכל" }));
    QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Discard | QDialogButtonBox::Cancel);
    QStringList buttons;
    for (const QAbstractButton* button : box.buttons())
        buttons << button->text();
    // Sorted, since button order depends on the platform's layout and only the words matter here.
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({ "ביטול", "שכח", "שמור" }));
}

// Qt's catalogue translates the file errors Qt reports in its own words; the boxes still say ours.
TEST(ToolkitTexts, FileErrorsKeepOurWordsUnderTheToolkitsCatalogue)
{
    if (!toolkit_catalogue_present())
        GTEST_SKIP() << "the toolkit's Hebrew catalogue is not installed (qt6-translations-l10n)";
    const ScopedToolkitTexts texts;
    QTemporaryDir dir;
    // Gives the error's text, or an empty string when the load succeeds, which then fails the
    // checks below.
    const auto load_error = [](const QString& path) {
        try {
            Project::load(path);
        } catch (const ProjectError& error) {
            return error.message();
        }
        return QString();
    };
    // A folder and a missing file give two different errors; only the ending is compared, so the
    // text before it may vary.
    EXPECT_TRUE(load_error(dir.path()).endsWith("זו תיקייה ולא קובץ"))
        << load_error(dir.path()).toStdString();
    EXPECT_TRUE(load_error(dir.filePath("missing.tvlx")).endsWith("הקובץ או התיקייה לא נמצאו"));
}

TEST(ToolkitTexts, MissingToolkitCatalogueStartsAsBefore)
{
    QTemporaryDir empty;
    // One folder is empty and the other does not exist; neither may stop the program's own
    // catalogue from loading.
    const ScopedToolkitTexts texts({ empty.path(), empty.filePath("nowhere") });
    EXPECT_TRUE(texts.installed.toolkit_catalogue.isEmpty());
    EXPECT_TRUE(texts.installed.own_catalogue);
    QLineEdit edit;
    // value(0) gives an empty string for an empty menu, so the check fails instead of reading past
    // the end. The toolkit's words stay English while the folder name below is Hebrew.
    EXPECT_EQ(menu_texts(std::unique_ptr<QMenu>(edit.createStandardContextMenu())).value(0), "&Undo");
    EXPECT_EQ(
        QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"), "תיקייה");
}

} // namespace
} // namespace orvanta
