#pragma once
// The gallery of starting formats: one card per format with a thumbnail at the chosen label size.
#include <QPixmap>
#include <QToolButton>
#include <QWidget>
#include <utility>
#include <vector>

class QButtonGroup;
class QGridLayout;
class QLabel;

namespace orvanta {

class TemplateChooser;

class FormatCard : public QToolButton {
    Q_OBJECT
public:
    FormatCard(const QString& key, const QString& name, const QString& sub, const QPixmap& pixmap);

    const QString key;
    QString _name;
    QString _sub;
    QPixmap _pm;

protected:
    void paintEvent(QPaintEvent* e) override;
};

class FormatPage : public QWidget {
    Q_OBJECT
public:
    explicit FormatPage(TemplateChooser* chooser);

    // New cards for the chooser's size and context; then the chosen format is selected again.
    void rebuild();
    // Makes key the chosen format and checks its card when there is one.
    void select(const QString& key);
    // The card of key, or null.
    FormatCard* card(const QString& key) const;

    TemplateChooser* ch;
    QLabel* sub;
    QWidget* grid_host;
    QGridLayout* grid;
    QLabel* note;
    QButtonGroup* group;
    // Key to card, in gallery order.
    std::vector<std::pair<QString, FormatCard*>> cards;
};

} // namespace orvanta
