/*
 * Builds the welcome card once, in the constructor; afterwards refresh changes only the recent
 * list and the note under it. The buttons and the list hold no project logic: they call the
 * MainWindow given at construction, so that pointer must stay valid while the page is in use.
 * refresh makes one item for each path and stores the full path in Qt::UserRole, which open_item
 * reads back on a click or an activation. The example link depends on examples_dir, whose base
 * folder can be replaced through one shared string.
 */
#include "ui/mainwindow/welcome_page.h"

#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/project_preview.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/widgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// One string for the whole process, made at the first call. Returning it by reference lets
// examples_dir read it and set_app_dir_for_tests write it.
QString& app_dir_override()
{
    static QString folder;
    return folder;
}

// The button is returned without a parent; it gets one when the column it was added to joins the
// card's layout.
QPushButton* start_button(const QString& text, const QIcon& icon, const char* object_name = nullptr)
{
    auto* button = new QPushButton(text);
    if (object_name) button->setObjectName(object_name);
    button->setIcon(icon);
    button->setMinimumHeight(42);
    // Icon and text stand together at the reading start of the wide button; centred, the style
    // sheet parts them across it. Style-sheet alignment is mirrored under right to left, so
    // "left" is the right edge there.
    button->setStyleSheet(QStringLiteral("text-align: left;"));
    return button;
}

// The path up to its last separator, without it.
QString folder_of(const QString& path)
{
    const qsizetype at = path.lastIndexOf(QLatin1Char('/'));
    // "C:/work/a.json" gives "C:/work"; a bare "a.json" has no separator and gives an empty text.
    return at < 0 ? QString() : path.left(at);
}

// The file name without its last extension.
QString base_name_of(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last dot cuts, so "a.b.json" gives "a.b". A dot at position 0, as in ".json",
    // counts as part of the name, which would otherwise come out empty.
    return dot <= 0 ? name : name.left(dot);
}

} // namespace

QString examples_dir()
{
    const QString app_dir
        = app_dir_override().isEmpty() ? QCoreApplication::applicationDirPath() : app_dir_override();
    return QDir(app_dir).filePath(QStringLiteral("examples"));
}

void set_app_dir_for_tests(const QString& folder)
{
    app_dir_override() = folder;
}

WelcomePage::WelcomePage(MainWindow* win)
    : win(win)
{
    auto* page = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    // The free height is split one part above the card and two below, so 300 spare pixels become
    // 100 and 200 and the card stands above the middle.
    page->addStretch(1);
    page->addLayout(row);
    page->addStretch(2);

    auto* card = new QWidget;
    card->setObjectName("Card");
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setFixedWidth(820);
    row->addStretch(1);
    row->addWidget(card);
    row->addStretch(1);

    auto* columns = new QHBoxLayout(card);
    columns->setContentsMargins(36, 34, 36, 34);
    columns->setSpacing(32);

    auto* first = new QVBoxLayout;
    first->setSpacing(10);
    auto* logo = new QLabel;
    logo->setPixmap(theme::logo_pixmap(64));
    first->addWidget(logo);
    first->addWidget(title(QString::fromUtf8(theme::APP_NAME), "Hero"));
    auto* sub = new QLabel(QString::fromUtf8(theme::APP_SUB));
    sub->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(QLatin1String(theme::MUTED)));
    first->addWidget(sub);
    first->addWidget(muted(
        QStringLiteral("עיצוב והדפסת מדבקות ממקור נתונים,\nלמדפסות Zebra, \u200FTSC וכל מדפסת במערכת.")));
    first->addSpacing(14);
    auto* new_button = start_button(QStringLiteral("  פרויקט חדש"), theme::icon("new", "#FFFFFF"), "Primary");
    auto* open_button = start_button(QStringLiteral("  פתח פרויקט…"), theme::icon("open"));
    auto* phone_button = start_button(QStringLiteral("  שליחה מהטלפון…"), theme::icon("phone"));
    first->addWidget(new_button);
    first->addWidget(open_button);
    first->addWidget(phone_button);
    connect(new_button, &QPushButton::clicked, win, [win] { win->new_project(); });
    connect(open_button, &QPushButton::clicked, win, [win] { win->open_dialog(); });
    connect(phone_button, &QPushButton::clicked, win, [win] { win->open_remote(); });
    // Checked once, while the page is built: a folder that appears later, or an override set
    // later, does not add the link to an existing page.
    if (QFileInfo(examples_dir()).isDir()) {
        auto* example = new QPushButton(QStringLiteral("פתח פרויקט לדוגמה"));
        example->setObjectName("Link");
        example->setCursor(Qt::PointingHandCursor);
        first->addWidget(example, 0, Qt::AlignRight);
        connect(example, &QPushButton::clicked, win, [win] { win->open_example(); });
    }
    first->addStretch(1);
    QLabel* footer = muted(QStringLiteral("Tarvel Nimbrel · ") + theme::contact_phone()
            + QStringLiteral(" · גרסה ") + QString::fromUtf8(theme::VERSION),
        "Faint");
    // The line opens with the maker's Latin name, which would set it flush left; it stands under
    // the buttons at the card's right edge like the rest of the column.
    footer->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    first->addWidget(footer);

    auto* line = new QFrame;
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(theme::LINE)));

    auto* second = new QVBoxLayout;
    second->addWidget(title(QStringLiteral("פרויקטים אחרונים")));
    recent = new QListWidget;
    recent->setMinimumHeight(300);
    recent->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    recent->setTextElideMode(Qt::ElideLeft);
    recent->setWordWrap(false);
    second->addWidget(recent, 1);
    empty = muted(
        QStringLiteral("עדיין אין פרויקטים. התחל פרויקט חדש,\nאו פתח את הדוגמה כדי לראות איך זה עובד."),
        "Faint");
    second->addWidget(empty);
    // The path comes from the item's data because its text holds only the base name and the second
    // line.
    const auto open_item
        = [win](QListWidgetItem* item) { win->open_project(item->data(Qt::UserRole).toString()); };
    connect(recent, &QListWidget::itemActivated, win, open_item);
    connect(recent, &QListWidget::itemClicked, win, open_item);

    // Until this call the first column belongs to no widget; joining the card's layout is what
    // gives its label and buttons the card as their parent. The second column gets its parent the
    // same way below.
    columns->addLayout(first, 1);
    columns->addWidget(line);
    columns->addLayout(second, 1);
}

void WelcomePage::refresh(const QStringList& recent_paths)
{
    // This deletes the old items, so no item pointer may be kept across a refresh.
    recent->clear();
    recent->setIconSize(QSize(104, 66));
    for (const QString& path : recent_paths) {
        // A path that yields no preview still gets its item, with a plain icon and its folder as
        // the second line, so it can be chosen like the others.
        const ProjectPreview preview = project_preview(path);
        const QString second_line = preview ? preview->second : folder_of(path);
        const QIcon icon = preview ? preview->first : theme::icon("rect", theme::ACCENT);
        auto* item = new QListWidgetItem(icon, base_name_of(path) + QLatin1Char('\n') + second_line);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
        recent->addItem(item);
    }
    empty->setVisible(recent_paths.isEmpty());
}

} // namespace orvanta
