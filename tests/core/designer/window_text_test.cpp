#include "core/designer/window_text.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(WindowText, TitlesCarryTheDirtyMarkOnlyWhileDirty)
{
    EXPECT_EQ(project_window_title("חנות", false, "אורבנטה"), QStringLiteral("חנות — אורבנטה"));
    EXPECT_EQ(project_window_title("חנות", true, "אורבנטה"), QStringLiteral("חנות • — אורבנטה"));
    EXPECT_EQ(project_button_text("חנות", false), QStringLiteral("‹ חנות"));
    EXPECT_EQ(project_button_text("חנות", true), QStringLiteral("‹ חנות •"));
    EXPECT_EQ(welcome_window_title("אורבנטה", "מבית Tarvel"), QStringLiteral("אורבנטה · מבית Tarvel"));
}

TEST(WindowText, NotesAndQuestions)
{
    EXPECT_EQ(load_note(std::nullopt, 1234), QStringLiteral("נטענו 1,234 שורות"));
    EXPECT_EQ(load_note(std::nullopt, 0), QStringLiteral("נטענו 0 שורות"));
    EXPECT_EQ(load_note(std::nullopt, 1000000), QStringLiteral("נטענו 1,000,000 שורות"));
    EXPECT_EQ(load_note(QStringLiteral("קובץ הנתונים לא נמצא"), 0), QStringLiteral("⚠ קובץ הנתונים לא נמצא"));
    // An empty error text is no error.
    EXPECT_EQ(load_note(QString(), 5), QStringLiteral("נטענו 5 שורות"));
    EXPECT_EQ(search_not_found_note("חלב"), QStringLiteral("\"חלב\" לא נמצא בנתונים"));
    EXPECT_EQ(discard_question_text("חנות"), QStringLiteral("לשמור את השינויים בפרויקט \"חנות\"?"));
    EXPECT_EQ(open_failed_text("הקובץ אינו פרויקט אורבנטה"),
        QStringLiteral("לא ניתן לפתוח את הפרויקט:\nהקובץ אינו פרויקט אורבנטה"));
}

TEST(WindowText, PreviewDescriptionCountsTemplates)
{
    const QString separator = QString::fromUtf16(u" \u05DE\"\u05DE \u00B7 ");
    EXPECT_EQ(
        preview_description("50×30", 1), QStringLiteral("50×30") + separator + QStringLiteral("1 תבנית"));
    EXPECT_EQ(
        preview_description("50×30", 2), QStringLiteral("50×30") + separator + QStringLiteral("2 תבניות"));
}

} // namespace
} // namespace orvanta
