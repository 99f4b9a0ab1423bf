/*
 * Stands in for the main window so that the panel can run against plain data. Queries answer from
 * public members that a test fills in beforehand, while operations append a line of text to a
 * shared log and mostly change nothing else. Template and stock attributes are the exception: they
 * are logged and then written to the current template, so a later read by the panel sees the new
 * value.
 */
#pragma once
// A main window for the properties panel's tests: a project with one current template, a table's
// headers and a record the test sets, and a log of every operation the panel calls, with its
// arguments. Template attributes are stored as the window would store them.
#include "core/model/model.h"
#include "ui/mainwindow/window_api.h"

#include <QGraphicsScene>
#include <QStringList>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <vector>

namespace orvanta::testing {

// The log is a flat list in call order, which lets a test check arguments, sequence and the
// absence of further calls in one comparison.
class PropertiesWindow : public WindowApi {
public:
    // Keeps what the text log cannot express: the elements passed and whether a key was given at
    // all.
    struct Edit {
        std::vector<ElementPtr> els;
        std::optional<QString> key;
    };

    PropertiesWindow()
    {
        // The current template and the project's first entry are the same shared object, so a
        // change through either is seen through both.
        project_.templates.push_back(std::make_shared<Template>());
        template_ = project_.templates.front();
    }

    QWidget* window_widget() override { return nullptr; }
    QStatusBar* status_bar() override { return nullptr; }
    Project* project() override { return &project_; }
    TemplatePtr current_template() override { return template_; }
    const QStringList& headers() const override { return headers_; }
    const std::vector<DataRow>& rows() const override { return rows_; }
    QGraphicsScene* scene() override { return &scene_; }

    void elements_edited(const std::vector<ElementPtr>& els, const std::optional<QString>& key) override
    {
        edits.push_back({ els, key });
        calls << "elements_edited " + key.value_or("<none>");
    }
    void commit(const std::optional<QString>&) override { calls << "commit"; }
    void mark_dirty() override { calls << "mark_dirty"; }
    void set_template_attr(const QString& attr, const nlohmann::ordered_json& value) override
    {
        // The value is logged as JSON, so a number appears bare, as in "dpi 300", but a string
        // keeps its quotes, as in mode "x".
        calls << "set_template_attr " + attr + " " + QString::fromStdString(value.dump());
        store(attr, value);
    }
    // Stores through the same helper as the template setter; only the logged name tells the two
    // apart.
    void set_stock_attr(const QString& attr, const nlohmann::ordered_json& value) override
    {
        calls << "set_stock_attr " + attr + " " + QString::fromStdString(value.dump());
        store(attr, value);
    }
    // Logged only: the template's name stays as it was.
    void rename_template(const QString& tid, const QString& name) override
    {
        calls << "rename_template " + tid + " " + name;
    }
    void resize_template() override { calls << "resize_template"; }
    void fit_safe() override { calls << "fit_safe"; }
    void test_print() override { calls << "test_print"; }
    void calibration_print() override { calls << "calibration_print"; }
    void sensor_calibrate() override { calls << "sensor_calibrate"; }
    void duplicate_selected() override { calls << "duplicate_selected"; }
    void reorder(int direction) override { calls << "reorder " + QString::number(direction); }
    void delete_selected() override { calls << "delete_selected"; }
    void align_selected(const QString& how) override { calls << "align_selected " + how; }
    void distribute(const QString& axis) override { calls << "distribute " + axis; }
    // Returns the name prepared for this header, or the header itself. No field is added to the
    // project, so a test that needs one fills it in.
    QString bind_column(const QString& header) override
    {
        calls << "bind_column " + header;
        return bound_names.value(header, header);
    }
    void pick_image(const ElementPtr&) override { calls << "pick_image"; }

    Record current_record() const override
    {
        // Throws before returning anything, to simulate a failure in the middle of building a
        // body. make_ctx reads the record directly and is not affected by this switch.
        if (fail_record) throw std::runtime_error("record unavailable");
        return record;
    }
    Record record_from_row(const DataRow& row) const override { return row; }
    QString name_column() const override { return {}; }
    std::vector<RenderWarning> unmapped_warnings(const Template&) const override { return {}; }
    Context make_ctx() const override { return Context(record); }
    QString record_description() const override { return {}; }
    QStringList recent() const override { return {}; }
    RemoteService* remote() override { return nullptr; }

    Template& t() { return *template_; }

    Project project_;
    TemplatePtr template_;
    QStringList headers_;
    std::vector<DataRow> rows_;
    Record record;
    QGraphicsScene scene_;
    // Header -> the field name bind_column answers (the header itself when absent).
    QHash<QString, QString> bound_names;
    bool fail_record = false;
    QStringList calls;
    std::vector<Edit> edits;

private:
    // Converts the JSON value to the type of the matching field; a value of the wrong kind, such
    // as text for dpi, makes the JSON library throw. A name not listed here is ignored without
    // error, though the caller has already logged it, so a new attribute needs its own branch
    // before tests can read it back.
    void store(const QString& attr, const nlohmann::ordered_json& value)
    {
        Template& tpl = *template_;
        if (attr == "dpi") tpl.dpi = value.get<int>();
        else if (attr == "printer") tpl.printer = QString::fromStdString(value.get<std::string>());
        else if (attr == "mode") tpl.mode = QString::fromStdString(value.get<std::string>());
        else if (attr == "media") tpl.media = QString::fromStdString(value.get<std::string>());
        else if (attr == "fill_order") tpl.fill_order = QString::fromStdString(value.get<std::string>());
        else if (attr == "columns") tpl.columns = value.get<int>();
        else if (attr == "col_gap") tpl.col_gap = value.get<double>();
        else if (attr == "side_margin") tpl.side_margin = value.get<double>();
        else if (attr == "row_gap") tpl.row_gap = value.get<double>();
        else if (attr == "safe_margin") tpl.safe_margin = value.get<double>();
    }
};

} // namespace orvanta::testing
