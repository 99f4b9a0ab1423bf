/*
 * Checks the style sheet in two ways: as text against a stored fixture, and by its effect on real
 * widgets, read back from palettes, fonts and grabbed pixels. Styled serves the second kind: it
 * owns a root widget carrying the sheet and adds polished children to it. The remaining tests
 * cover the element type names and the contact phone, the latter against a temporary settings
 * folder.
 */
#include "ui/theme/theme.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Gives an empty string when the file can't be opened, which the caller's size check then reports.
QString read_fixture(const char* relative)
{
    QFile file(QString(ORVANTA_FIXTURES) + "/" + relative);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

TEST(StyleSheet, MatchesTheHandWrittenSheetCharacterForCharacter)
{
    const QString golden = read_fixture("theme/app.qss");
    // Stops here when the fixture is missing or has another length, so a damaged file isn't taken
    // for a change in the sheet. The length counts UTF-16 units, not bytes.
    ASSERT_EQ(golden.size(), 5369) << "fixture damaged";
    EXPECT_EQ(theme::QSS, golden);
    EXPECT_EQ(theme::QSS.size(), 5369);
    EXPECT_EQ(theme::QSS.count('\n'), 76);
    EXPECT_TRUE(theme::QSS.startsWith('\n'));
    EXPECT_TRUE(theme::QSS.endsWith("; }\n"));
    EXPECT_EQ(theme::QSS.count('{'), 64);
}

TEST(StyleSheet, EveryObjectNameHasARule)
{
    // The character after the name matters: "#Big" followed by a space or colon can't be met by a
    // longer name that merely begins the same way.
    for (const char* name : theme::OBJECT_NAMES)
        EXPECT_TRUE(
            theme::QSS.contains(QString("#") + name + " ") || theme::QSS.contains(QString("#") + name + ":"))
            << name;
}

// The sheet is applied to a container here, not the application, so other tests keep the plain style.
struct Styled {
    QWidget root;
    Styled() { root.setStyleSheet(theme::QSS); }
    // The root owns the new widget. Polishing at once applies the sheet without showing anything,
    // so palette and font can be read straight away.
    template <typename W> W* add(const char* object_name)
    {
        auto* widget = new W(&root);
        widget->setObjectName(object_name);
        widget->setGeometry(0, 0, 80, 30);
        widget->ensurePolished();
        return widget;
    }
};

TEST(StyleSheet, ObjectNamesStyleOnlyTheirOwnWidgetClass)
{
    Styled styled;
    struct Case {
        QWidget* widget;
        QPalette::ColorRole role;
        const char* colour;
    } cases[] = {
        /* 0 */ { styled.add<QLabel>("Muted"), QPalette::WindowText, theme::MUTED },
        /* 1 */ { styled.add<QLabel>("Faint"), QPalette::WindowText, theme::FAINT },
        /* 2 */ { styled.add<QLabel>("Plain"), QPalette::WindowText, theme::INK },
        /* 3 */ { styled.add<QPushButton>("Primary"), QPalette::ButtonText, "#FFFFFF" },
        /* 4 */ { styled.add<QPushButton>("Danger"), QPalette::ButtonText, theme::DANGER },
        // QPushButton#Primary must not reach a tool button of the same name: the base colour stays.
        /* 5 */ { styled.add<QToolButton>("Primary"), QPalette::ButtonText, theme::INK },
        // QLabel#Muted must not reach a push button of that name.
        /* 6 */ { styled.add<QPushButton>("Muted"), QPalette::ButtonText, theme::INK },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].widget->palette().color(cases[i].role), QColor(cases[i].colour)) << "case " << i;
}

TEST(StyleSheet, PrimaryPaintsAnAccentButtonButNotAToolButton)
{
    Styled styled;
    auto* push = styled.add<QPushButton>("Primary");
    auto* tool = styled.add<QToolButton>("Primary");
    const QImage push_image = push->grab().toImage();
    const QImage tool_image = tool->grab().toImage();
    // Guards the pixel reads below, and holds only when a grab has one device pixel per unit.
    ASSERT_EQ(push_image.size(), QSize(80, 30));
    ASSERT_EQ(tool_image.size(), QSize(80, 30));
    EXPECT_EQ(push_image.pixelColor(40, 15), QColor(theme::ACCENT));
    // The tool button keeps the general tool-button rule: a transparent background.
    EXPECT_EQ(tool_image.pixelColor(40, 15).alpha(), 0);
}

TEST(StyleSheet, BaseFontIsTheInterfaceFamily)
{
    Styled styled;
    auto* label = styled.add<QLabel>("Hero");
    EXPECT_EQ(label->font().family(), QString(theme::UI_FONT));
    // pointSizeF is -1 for a font sized in pixels, so this also proves the size is set in points.
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 22.0);
}

TEST(Theme, TypeNamesInOrderAndExactLookup)
{
    const char* order[] = { "text", "barcode", "image", "line", "rect" };
    // Stops before the loop could index past the end of a shorter list.
    ASSERT_EQ(theme::TYPE_NAMES.size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i)
        EXPECT_STREQ(theme::TYPE_NAMES[i].first, order[i]);
    struct Case {
        const char* type;
        QString name;
    } cases[] = {
        /* 0 */ { "text", QString::fromUtf8("טקסט") },
        /* 1 */ { "barcode", QString::fromUtf8("ברקוד") },
        /* 2 */ { "image", QString::fromUtf8("תמונה") },
        /* 3 */ { "line", QString::fromUtf8("קו") },
        /* 4 */ { "rect", QString::fromUtf8("מסגרת") },
        /* 5 */ { "Text", QString() },
        /* 6 */ { "", QString() },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(theme::type_name(cases[i].type), cases[i].name) << "case " << i;
}

TEST(Theme, ContactPhoneComesFromTheSettingsStore)
{
    QTemporaryDir dir;
    // Affects QSettings objects made after this call, so it has to come before the first read of
    // the phone.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    EXPECT_EQ(theme::contact_phone(), QString(theme::CONTACT_PHONE_DEFAULT));
    {
        // The inner scope ends this object, whose destructor writes pending changes to disk before
        // the file check below.
        QSettings settings(theme::SETTINGS_ORGANIZATION, theme::SETTINGS_APPLICATION);
        settings.setValue(theme::CONTACT_PHONE_KEY, "04-1234567");
    }
    EXPECT_EQ(theme::contact_phone(), "04-1234567");
    EXPECT_TRUE(QFile::exists(dir.path() + "/Tarvel Nimbrel/Mirelune.conf"));
}

} // namespace
} // namespace orvanta
