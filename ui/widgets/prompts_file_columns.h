#pragma once
// The file dialog's size, type and date columns in Hebrew. The toolkit's file model writes sizes and
// dates in the system's locale and file types in the program's default locale; the program keeps its
// default locale, since under the Hebrew one a spin box refuses its own negative numbers.
#include <QDateTime>
#include <QHash>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QString>

class QFileDialog;
class QFileInfo;

namespace orvanta::prompts {

class HebrewFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QString date_text(const QDateTime& time) const;

private:
    QString type_text(const QFileInfo& info) const;

    const QLocale hebrew_ { QLocale::Hebrew, QLocale::Israel };
    mutable QHash<QString, QString> types_; // MIME type name -> its Hebrew description
};

// Shows the dialog's list through HebrewFileColumns, its date column wide enough for a whole date.
void show_hebrew_columns(QFileDialog& dialog);

// The Hebrew description that the desktop's MIME database gives a type ("מסמך CSV" for text/csv),
// or the empty text when it has none.
QString hebrew_mime_comment(const QString& mime_name);

} // namespace orvanta::prompts
