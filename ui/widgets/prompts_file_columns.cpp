#include "ui/widgets/prompts_file_columns.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStyle>
#include <QTreeView>
#include <QXmlStreamReader>

namespace orvanta::prompts {

namespace {

// The columns of the toolkit's file model.
enum Column { NAME, SIZE, TYPE, MODIFIED };

} // namespace

QString hebrew_mime_comment(const QString& mime_name)
{
    // QMimeType::comment() answers only in the default locale's language; the database's own file
    // for the type holds every language's description.
    const QString path = QStandardPaths::locate(
        QStandardPaths::GenericDataLocation, QStringLiteral("mime/") + mime_name + QStringLiteral(".xml"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return QString();
    QXmlStreamReader xml(&file);
    const QString xml_namespace = QStringLiteral("http://www.w3.org/XML/1998/namespace");
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("mime-type")) continue; // its children are the descriptions
        if (xml.name() == QLatin1String("comment")
            && xml.attributes().value(xml_namespace, QLatin1String("lang")) == QLatin1String("he"))
            return xml.readElementText().trimmed();
        xml.skipCurrentElement();
    }
    return QString();
}

QVariant HebrewFileColumns::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid() || index.column() == NAME)
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    // A folder's size stays empty and its type is the toolkit's, in our catalogue's words.
    const bool folder = files->isDir(source);
    switch (index.column()) {
    case SIZE:
        return folder ? QString() : hebrew_.formattedDataSize(files->size(source));
    case TYPE: {
        const QString type = folder ? QString() : type_text(files->fileInfo(source));
        return type.isEmpty() ? QIdentityProxyModel::data(index, role) : type;
    }
    case MODIFIED:
        return date_text(files->lastModified(source));
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

QString HebrewFileColumns::date_text(const QDateTime& time) const
{
    return hebrew_.toString(time, QLocale::ShortFormat);
}

void show_hebrew_columns(QFileDialog& dialog)
{
    auto* columns = new HebrewFileColumns(&dialog);
    dialog.setProxyModel(columns);
    // The toolkit sizes the date column for its own guess of a date's width, which cuts ours short.
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list) return;
    const QString widest = columns->date_text(QDateTime(QDate(2026, 12, 28), QTime(23, 58)));
    const int text_margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    const int needed = list->fontMetrics().horizontalAdvance(widest) + 2 * text_margin;
    if (list->header()->sectionSize(MODIFIED) < needed) list->header()->resizeSection(MODIFIED, needed);
}

QString HebrewFileColumns::type_text(const QFileInfo& info) const
{
    // By the name only: reading a file's first bytes here would hold the window on a slow disk. A
    // name that says nothing keeps the toolkit's description, found by content on its own thread.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return QString();
    const auto known = types_.constFind(type.name());
    if (known != types_.constEnd()) return *known;
    const QString comment = hebrew_mime_comment(type.name());
    types_.insert(type.name(), comment);
    return comment;
}

} // namespace orvanta::prompts
