#pragma once
// The small widgets every screen shares. Factories set behaviour and an object name only: colours,
// fonts, borders and spacing come from the application style sheet. Everything is made without a
// parent; the layout it is added to takes ownership.
#include "ui/theme/theme.h"

#include <QRectF>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QButtonGroup;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QSpinBox;

namespace orvanta {

// Blank, then the Hebrew abbreviation of millimetres with an ASCII quotation mark inside.
inline constexpr char MM_SUFFIX[] = " מ\"מ";

struct SizePreset {
    double width_mm;
    double height_mm;
    const char* note;
};

// Common label sizes; the last is 4 x 6 inches.
inline constexpr std::array<SizePreset, 8> SIZE_PRESETS { {
    { 40, 30, "מדף קטן" },
    { 50, 30, "מדף / מחיר" },
    { 58, 40, "מוצר" },
    { 60, 40, "מוצר" },
    { 70, 50, "מזון" },
    { 100, 50, "ערכים תזונתיים" },
    { 100, 100, "קרטון" },
    { 101.6, 152.4, "משלוח 4×6" },
} };

QFrame* vsep();
QLabel* title(const QString& text, const QString& obj = "PanelTitle");
QLabel* muted(const QString& text, const QString& obj = "Muted");
// An empty `text` leaves the button showing its icon alone; an empty `cb` leaves `clicked` unconnected.
QToolButton* tool(const QString& icon_name, const QString& tip, std::function<void()> cb = {},
    const QString& text = {}, bool checkable = false, const QString& color = theme::INK);
// Spin boxes read left to right and report a value once the user finishes typing.
QDoubleSpinBox* mm_spin(
    double lo = 0.0, double hi = 500.0, double step = 0.5, int dec = 1, const QString& suffix = MM_SUFFIX);
QSpinBox* int_spin(int lo, int hi, const QString& suffix = {});

// A row of mutually exclusive segments. The first option stands rightmost in the right-to-left layout.
class Segmented : public QWidget {
    Q_OBJECT
public:
    explicit Segmented(const std::vector<std::pair<QString, QString>>& options);

    // Switches a segment on without emitting `changed`; an unknown key changes nothing.
    void set(const QString& key);
    // The key of the segment that is on; none until `set` or a click switches one on.
    std::optional<QString> value() const;
    // The segment of `key`, or null.
    QToolButton* button(const QString& key) const;

    QButtonGroup* group;
    // Key -> segment, in option order; the widget owns the buttons.
    std::vector<std::pair<QString, QToolButton*>> buttons;

signals:
    // Every user click on a segment, also on the one already on.
    void changed(const QString& key);
};

// A header button above one content widget; the content shows only while the header is on.
class Collapsible : public QWidget {
    Q_OBJECT
public:
    Collapsible(const QString& text, QWidget* content, bool open = false);

    QToolButton* btn;
    QWidget* content;

private:
    void toggle(bool on);
};

// A checkable card offering one label size: a mini label in the size's proportions, the size and a note.
class SizeCard : public QToolButton {
    Q_OBJECT
public:
    SizeCard(double w, double h, const QString& note = {});

    const double w;
    const double h;
    const QString note;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// Where the mini label of a size card of `card_width` pixels stands: fitted into 70 x 38, centred
// across the card and in the band from y 10 to 48.
QRectF size_card_label_rect(double w_mm, double h_mm, double card_width);

// "40×30": both values in the general number form.
QString size_text(double w_mm, double h_mm);

} // namespace orvanta
