// The body of one element: its header with the element commands, then the sections its type needs
// (text, output format, barcode, line and frame, position and size). The data source section has a
// file of its own.
#include "core/barcode/barcode.h"
#include "core/render/render.h"
#include "core/tokens/tokens.h"
#include "ui/mainwindow/window_api.h"
#include "ui/panels/properties_panel.h"
#include "ui/theme/theme.h"
#include "ui/widgets/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

namespace orvanta {

namespace {

    // Builds the settings body for a single element and turns each change the user makes into a
    // write on that element. The panel's rebuild enters through `_element_props`, which appends a
    // header and then calls one builder per section, all stacking into the shared `lay`. Each
    // builder follows the same order: create an editor, load it from the element, and only then
    // connect its signal, so loading writes nothing. Most edits go through `_set`, which writes to
    // the elements in `els`; position and size go through `_set_geo`, which is given its element.
    // The builders need a fresh body, because they add widgets without removing old ones.
    struct TypeHeader {
        const char* type;
        const char* sub;
    };
    // The subtitle of each element type's header.
    constexpr std::array<TypeHeader, 5> HEADER_SUBTITLES { {
        { "text", "טקסט קבוע, שדה, או שילוב" },
        { "barcode", "EAN-13 · EAN-8 · Code 128" },
        { "image", "לוגו או תמונה" },
        { "line", "קו אופקי או אנכי" },
        { "rect", "מסגרת או רקע" },
    } };

    // The panel's own texts for the keys of SYMBOLOGIES, in its order.
    constexpr std::array<std::pair<const char*, const char*>, 4> SYMBOLOGY_LABELS { {
        { "auto", "אוטומטי (לפי אורך הקוד)" },
        { "ean13", "EAN-13 · 13 ספרות" },
        { "ean8", "EAN-8 · 8 ספרות" },
        { "code128", "Code 128 · כל אורך, גם אותיות" },
    } };

    // Compares the characters of the keys, not their addresses, since equal literals need not
    // share one address. A key without an entry in the table is shown as itself, so a symbology
    // added only to SYMBOLOGIES still gets a readable line in the combo.
    QString symbology_label(const char* key)
    {
        for (const auto& [k, label] : SYMBOLOGY_LABELS)
            if (qstrcmp(k, key) == 0) return QString::fromUtf8(label);
        return QString::fromUtf8(key);
    }

    // A point spin box: whole points, read left to right, committed once the typing ends.
    QSpinBox* point_spin(int lo, int hi, double stored_pt)
    {
        auto* spin = new QSpinBox;
        // The range has to come before the value: a new spin box stops at 99, so a stored size of
        // 120 would be cut to 99 if it were set first.
        spin->setRange(lo, hi);
        spin->setSuffix(QStringLiteral(" pt"));
        spin->setLayoutDirection(Qt::LeftToRight);
        // With tracking on, typing 120 would report 12 on the way and write that size into the
        // element.
        spin->setKeyboardTracking(false);
        // The box holds whole numbers only, so a stored 10.5 is displayed as a whole number. The
        // element keeps its 10.5 until the user changes the box.
        spin->setValue(shown_points(stored_pt, lo, hi));
        return spin;
    }

} // namespace

void PropertiesPanel::_element_props(const ElementPtr& el)
{
    QString sub;
    // A type missing from the table leaves the subtitle empty, and `_header` then adds no line for
    // it.
    for (const auto& header : HEADER_SUBTITLES)
        if (el->type == QLatin1String(header.type)) sub = QString::fromUtf8(header.sub);
    QHBoxLayout* header = _header(el->type, theme::type_name(el->type), sub);
    // The header commands take no element. They act on the window's current selection, which has
    // to match the element shown here.
    header->addWidget(tool("copy", QStringLiteral("שכפל (Ctrl+D)"), [this] { main->duplicate_selected(); }));
    header->addWidget(tool("front", QStringLiteral("הבא לחזית"), [this] { main->reorder(1); }));
    header->addWidget(tool("back", QStringLiteral("שלח לרקע"), [this] { main->reorder(-1); }));
    header->addWidget(
        tool("trash", QStringLiteral("מחק (Delete)"), [this] { main->delete_selected(); }, {}, false, theme::DANGER));

    // Sections appear from top to bottom in the order `element_sections` returns them. The source
    // is passed along with the type, so the list is chosen from both.
    for (ElementSection section : element_sections(el->type, el->source)) {
        switch (section) {
        case ElementSection::Source: _source_section(el); break;
        case ElementSection::Text: _text_section(el); break;
        case ElementSection::Format: _format_section(el); break;
        case ElementSection::Barcode: barcode_settings(el); break;
        case ElementSection::Lines: line_settings(el); break;
        case ElementSection::Geometry: _geometry_section(el); break;
        }
    }
}

void PropertiesPanel::barcode_settings(const ElementPtr& el)
{
    _section(QStringLiteral("ברקוד"));
    auto* combo = new QComboBox;
    for (const auto& symbology : SYMBOLOGIES)
        combo->addItem(symbology_label(symbology.key), QString::fromLatin1(symbology.key));
    // `findData` gives -1 for a key that is not in the list, and index -1 would leave the combo
    // blank; `max` turns it into 0, the first entry. This changes only what is shown: the signal
    // is not connected yet, so the element keeps its stored key.
    combo->setCurrentIndex(std::max(0, combo->findData(el->symbology)));
    // The key is read from the entry's data when the signal arrives, so what is stored does not
    // depend on the order or wording of the entries.
    connect(combo, &QComboBox::currentIndexChanged, this,
        [this, combo] { _set("symbology", combo->currentData().toString()); });
    _row(QStringLiteral("סוג"), combo);

    auto* digits = new QCheckBox(QStringLiteral("הצג ספרות מתחת לקווים"));
    digits->setChecked(el->show_digits);
    connect(digits, &QCheckBox::toggled, this, [this](bool on) { _set("show_digits", on); });
    lay->addWidget(digits);
    lay->addWidget(muted(QStringLiteral("אוטומטי: 12-13 ספרות → EAN-13, 7-8 ספרות → EAN-8, כל קוד אחר (למשל 10122) "
                                        "→ Code 128. ספרת ביקורת מושלמת אוטומטית ל-12 או 7 ספרות."),
        "Faint"));
}

// Serves plain lines and rectangles alike. Captions stand in grid columns 0 and 2 and their fields
// in 1 and 3, the two columns that `_grid` lets stretch.
void PropertiesPanel::line_settings(const ElementPtr& el)
{
    _section(QStringLiteral("קו"));
    auto* grid = _grid();
    auto* stroke = mm_spin(0.1, 10, 0.1, 1);
    stroke->setValue(el->stroke);
    connect(stroke, &QDoubleSpinBox::valueChanged, this, [this](double v) { _set("stroke", v); });
    grid->addWidget(muted(QStringLiteral("עובי")), 0, 0);
    grid->addWidget(stroke, 0, 1);
    // Corner radius and fill are offered for a rectangle only; every other type ends with the
    // stroke row.
    if (el->type != QLatin1String("rect")) return;
    auto* radius = mm_spin(0, 20, 0.5, 1);
    radius->setValue(el->radius);
    connect(radius, &QDoubleSpinBox::valueChanged, this, [this](double v) { _set("radius", v); });
    grid->addWidget(muted(QStringLiteral("עיגול")), 0, 2);
    grid->addWidget(radius, 0, 3);
    auto* filled = new QCheckBox(QStringLiteral("מילוי שחור"));
    filled->setChecked(el->filled);
    connect(filled, &QCheckBox::toggled, this, [this](bool on) { _set("filled", on); });
    grid->addWidget(filled, 1, 0, 1, 4);
}

void PropertiesPanel::_text_section(const ElementPtr& el)
{
    _section(QStringLiteral("טקסט"));

    auto* font = new QFontComboBox;
    // An element without a font of its own is shown with DEFAULT_FONT, but its field stays empty
    // until the user picks a family.
    font->setCurrentFont(QFont(el->font.isEmpty() ? DEFAULT_FONT : el->font));
    // currentFontChanged also fires when the combo settles on a family by itself (a font list
    // refresh, a family it cannot show); only a choice of the user is written.
    connect(font, &QComboBox::activated, this, [this, font] { _set("font", font->currentFont().family()); });
    _row(QStringLiteral("פונט"), font);

    auto* size_row = new QHBoxLayout;
    size_row->setSpacing(6);
    auto* size_caption = new QLabel(QStringLiteral("גודל"));
    size_caption->setObjectName("Muted");
    size_caption->setMinimumWidth(62);
    size_row->addWidget(size_caption);
    auto* size = point_spin(4, 200, el->size);
    // The box reports an int, while the size field is kept as a double, hence the cast; `min_size`
    // below is passed the same way.
    connect(size, &QSpinBox::valueChanged, this, [this](int v) { _set("size", double(v)); });
    size_row->addWidget(size, 1);
    // The button gets no click action of its own; the `toggled` connection below does the writing.
    auto* bold = tool("text", QStringLiteral("מודגש"), {}, {}, true);
    bold->setChecked(el->bold);
    connect(bold, &QToolButton::toggled, this, [this](bool on) { _set("bold", on); });
    size_row->addWidget(bold);
    lay->addLayout(size_row);

    auto* align = new Segmented({ { QStringLiteral("right"), QStringLiteral("ימין") },
        { QStringLiteral("center"), QStringLiteral("מרכז") }, { QStringLiteral("left"), QStringLiteral("שמאל") } });
    align->set(el->align);
    connect(align, &Segmented::changed, this, [this](const QString& key) { _set("align", key); });
    _row(QStringLiteral("יישור"), align);

    auto* fit = new QComboBox;
    fit->addItem(QStringLiteral("התאם גודל (מומלץ)"), QStringLiteral("shrink"));
    fit->addItem(QStringLiteral("שבירת שורות"), QStringLiteral("wrap"));
    fit->addItem(QStringLiteral("חיתוך עם …"), QStringLiteral("clip"));
    fit->setCurrentIndex(std::max(0, fit->findData(el->fit)));
    connect(fit, &QComboBox::currentIndexChanged, this, [this, fit] { _set("fit", fit->currentData().toString()); });
    _row(QStringLiteral("טקסט ארוך"), fit);

    auto* min_size = point_spin(3, 200, el->min_size);
    connect(min_size, &QSpinBox::valueChanged, this, [this](int v) { _set("min_size", double(v)); });
    _row(QStringLiteral("גודל מינימום"), min_size);

    auto* invert = new QCheckBox(QStringLiteral("טקסט לבן על רקע שחור"));
    invert->setChecked(el->invert);
    // The last argument asks for a rebuild, because the corner radius row below exists only while
    // invert is on. `_set` delays that rebuild to a later turn of the event loop, so this check
    // box is not replaced in the middle of its own signal. The null element means the elements
    // shown.
    connect(invert, &QCheckBox::toggled, this, [this](bool on) { _set("invert", on, nullptr, true); });
    lay->addWidget(invert);

    // Decided once, while the body is built. The row edits the same `radius` field that a
    // rectangle uses for its corners.
    if (el->invert) {
        auto* radius = mm_spin(0, 10, 0.5, 1);
        radius->setValue(el->radius);
        connect(radius, &QDoubleSpinBox::valueChanged, this, [this](double v) { _set("radius", v); });
        _row(QStringLiteral("עיגול פינות"), radius);
    }
}

void PropertiesPanel::_format_section(const ElementPtr& el)
{
    _section(QStringLiteral("עיצוב פלט"));
    // Number and date formats apply to text elements only; the hide-when-empty box below is added
    // for any type that is given this section.
    if (el->type == QLatin1String("text")) {
        auto* numbers = new QComboBox;
        for (const auto& [key, label] : NUMBER_FORMATS) numbers->addItem(label, key);
        numbers->setCurrentIndex(std::max(0, numbers->findData(el->number_format)));
        connect(numbers, &QComboBox::currentIndexChanged, this,
            [this, numbers] { _set("number_format", numbers->currentData().toString()); });
        _row(QStringLiteral("מספרים"), numbers);

        auto* dates = new QComboBox;
        // Each entry shows its format applied to today's date, taken when the body is built, while
        // its data holds the key that is stored.
        for (const auto& [key, pattern] : DATE_FORMATS) dates->addItem(date_entry_text(key, QDate::currentDate()), key);
        dates->setCurrentIndex(std::max(0, dates->findData(el->date_format)));
        connect(dates, &QComboBox::currentIndexChanged, this,
            [this, dates] { _set("date_format", dates->currentData().toString()); });
        _row(QStringLiteral("תאריכים"), dates);
    }
    auto* hide = new QCheckBox(QStringLiteral("הסתר כשהשדה ריק"));
    hide->setChecked(el->hide_empty);
    connect(hide, &QCheckBox::toggled, this, [this](bool on) { _set("hide_empty", on); });
    lay->addWidget(hide);
}

void PropertiesPanel::_geometry_section(const ElementPtr& el)
{
    _section(QStringLiteral("מיקום וגודל"));
    auto* grid = _grid();
    // One position or size editor: the caption goes into `column` and the spin box into the column
    // after it. For example, "h" has row 1 and column 2, so its box lands in row 1, column 3.
    struct GeoRow {
        const char* field;
        const char* label;
        int row;
        int column;
        double lo;
    };
    // Positions may go down to -50, so an element can start outside the label's left or top edge.
    // Width and height stop at 0.5, so they cannot be set to zero or below here.
    static constexpr std::array<GeoRow, 4> ROWS { {
        { "x", "X", 0, 0, -50 },
        { "y", "Y", 0, 2, -50 },
        { "w", "רוחב", 1, 0, 0.5 },
        { "h", "גובה", 1, 2, 0.5 },
    } };
    for (const auto& row : ROWS) {
        const QString field = QString::fromLatin1(row.field);
        auto* spin = mm_spin(row.lo, 500, 0.5, 1);
        const Element& e = *el;
        // The last branch takes whatever is not x, y or w, so a fifth row in the table would need
        // a branch of its own.
        spin->setValue(field == "x" ? e.x : field == "y" ? e.y : field == "w" ? e.w : e.h);
        // The lambda holds the element itself, so the edit reaches this one whatever `els`
        // contains by then. `field` is captured by value because it ends with each pass of the
        // loop.
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, el, field](double v) { _set_geo(el, field, v); });
        grid->addWidget(muted(QString::fromUtf8(row.label)), row.row, row.column);
        grid->addWidget(spin, row.row, row.column + 1);
        // Registers the box for `refresh_geometry`, which finds it by field name to show values
        // changed elsewhere. `_new_body` empties the list before the next body is built.
        geo.emplace_back(field, spin);
    }

    auto* rotation = new QComboBox;
    for (int degrees : { 0, 90, 180, 270 }) rotation->addItem(QString::number(degrees) + QStringLiteral("°"), degrees);
    // The lookup is by degrees, not position: 180 selects index 2. An angle outside the four
    // choices is shown as 0° and stays in the element until another entry is chosen.
    rotation->setCurrentIndex(std::max(0, rotation->findData(el->rotation)));
    connect(rotation, &QComboBox::currentIndexChanged, this,
        [this, rotation] { _set("rotation", rotation->currentData().toInt()); });
    grid->addWidget(muted(QStringLiteral("סיבוב")), 2, 0);
    grid->addWidget(rotation, 2, 1);

    auto* locked = new QCheckBox(QStringLiteral("נעול"));
    locked->setChecked(el->locked);
    connect(locked, &QCheckBox::toggled, this, [this](bool on) { _set("locked", on); });
    grid->addWidget(locked, 2, 2, 1, 2);
}

} // namespace orvanta
