#pragma once
// The properties panel: the right-hand column of the designer. Its whole content, the body, is
// thrown away and built anew from the model every time the window hands it something to show (no
// template, the template, one element, several elements); only a template body shown again for a
// template is kept, with its values set anew. Element edits are written into the element at once
// and reported through the window's elements_edited with a change key; template edits go through
// the window's operations.
#include "core/model/model.h"
#include "core/panels/properties_rules.h"
#include "platform/printer_list.h"

#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;

namespace orvanta {

class Collapsible;
class StockDiagram;
class WindowApi;

class PropertiesPanel : public QScrollArea {
    Q_OBJECT
public:
    explicit PropertiesPanel(WindowApi* main);

    // Rebuilds the whole panel for `t` (may be null) and the elements `els` (may be empty).
    void show_for(const TemplatePtr& t, const std::vector<ElementPtr>& els);
    // Puts the shown element's position and size into their spin boxes without committing; acts
    // only when the panel shows exactly this element object.
    void refresh_geometry(const ElementPtr& el);

    // The installed printers; the platform's list unless a test or benchmark puts in its own.
    std::function<PrinterList()> printers;

    WindowApi* const main;
    // The vertical layout of the current body.
    QVBoxLayout* lay = nullptr;
    // The elements shown, the panel's own list.
    std::vector<ElementPtr> els;
    // "x", "y", "w", "h" -> the position and size spin boxes of the one element shown.
    std::vector<std::pair<QString, QPointer<QDoubleSpinBox>>> geo;
    // True while a body is built or spin boxes are set from the model: edits are not written then.
    bool _building = false;
    // The stock diagram and the row-width note of the template body built last.
    QPointer<StockDiagram> diagram;
    QPointer<QLabel> stock_info;
    // The template the shown body belongs to. The template body's editors read it at every edit,
    // so a body kept for another template acts on that one.
    TemplatePtr tpl;

    // The editors of the template body, set from the template by _fill_template; all null while
    // the body is of another kind.
    struct TemplateEditors {
        QPointer<QLineEdit> name;
        QPointer<QLabel> size;
        QPointer<QDoubleSpinBox> safe_margin;
        QPointer<QComboBox> dpi;
        QPointer<QSpinBox> columns;
        QPointer<QDoubleSpinBox> col_gap;
        QPointer<QDoubleSpinBox> side_margin;
        QPointer<QDoubleSpinBox> row_gap;
        QPointer<QComboBox> media;
        QPointer<QComboBox> fill_order;
        QPointer<QComboBox> printer;
        QPointer<QComboBox> mode;
        QPointer<QSpinBox> counter_start;
        QPointer<QSpinBox> counter_step;
        QPointer<QDoubleSpinBox> offset_x;
        QPointer<QDoubleSpinBox> offset_y;
        QPointer<QCheckBox> rotate180;
        QPointer<Collapsible> calibration;
    };
    TemplateEditors tpl_editors;

    // The current body widget.
    QWidget* body() const { return widget(); }

    // Layout functions, each appending to `lay`.
    void _section(const QString& text);
    QGridLayout* _grid();
    template <class W> W* _row(const QString& label, W* field)
    {
        add_row(label, field);
        return field;
    }
    QHBoxLayout* _header(const QString& icon_name, const QString& text, const QString& sub = {});

    // The commit path of element fields.
    void _set(const QString& attr, const FieldValue& value, const ElementPtr& el = nullptr, bool rebuild = false);
    void _set_geo(const ElementPtr& el, const QString& attr, double v);

    // Section builders.
    void _template_props(const TemplatePtr& t);
    // Sets every editor of the template body from `t` with its signals blocked: nothing is edited.
    void _fill_template(const TemplatePtr& t);
    void _stock_section(const TemplatePtr& t);
    void _stock_info(const Template& t);
    void _fill_modes(QComboBox* combo, const Template& t);
    void _element_props(const ElementPtr& el);
    void _source_section(const ElementPtr& el);
    void _text_section(const ElementPtr& el);
    void _format_section(const ElementPtr& el);
    void _geometry_section(const ElementPtr& el);
    void _multi_props(const std::vector<ElementPtr>& els);

    // Column choice and source switching.
    QComboBox* _column_combo(const QString& current_field);
    void _pick_column(const ElementPtr& el, const QVariant& data);
    void _change_source(const ElementPtr& el, const QString& kind);

private:
    void add_row(const QString& label, QWidget* field);
    void _new_body();
    bool showing_template_body() const;
    void commit_focused_editor();
    void shrink_inputs();
    void hold_body_width();
    void barcode_settings(const ElementPtr& el);
    void line_settings(const ElementPtr& el);
};

} // namespace orvanta
