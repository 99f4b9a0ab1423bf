/*
 * Implements WindowApi with plain public fields in place of a real window. Queries read those
 * fields, so a test prepares a state by writing to them and the dialog sees it at the next call.
 * Commands append their name to the call log and leave the project untouched, so a test checks
 * what was asked for, not its effect. The template in use is the first one in the project.
 */
#pragma once
// A main window for dialog tests: a project, a current template and a record that the test sets,
// and a log of every command the dialogs call.
#include "core/model/model.h"
#include "ui/mainwindow/window_api.h"

#include <QStringList>
#include <QWidget>
#include <memory>

namespace orvanta::testing {

class FakeWindow : public WindowApi {
public:
    // One blank template from the start, so current_template() and t() work without any setup.
    FakeWindow() { project_.templates.push_back(std::make_shared<Template>()); }

    QWidget* window_widget() override { return nullptr; }
    QStatusBar* status_bar() override { return nullptr; }
    Project* project() override { return &project_; }
    // Gives null when the project has no templates, which lets a test try a dialog without one.
    TemplatePtr current_template() override
    {
        return project_.templates.empty() ? nullptr : project_.templates.front();
    }
    const QStringList& headers() const override { return headers_; }
    const std::vector<DataRow>& rows() const override { return rows_; }
    QGraphicsScene* scene() override { return nullptr; }

    void elements_edited(const std::vector<ElementPtr>&, const std::optional<QString>&) override
    {
        calls << "elements_edited";
    }
    void commit(const std::optional<QString>&) override { calls << "commit"; }
    void mark_dirty() override { calls << "mark_dirty"; }
    // The log keeps the attribute's name but not its value: setting "width" adds
    // "set_template_attr width".
    void set_template_attr(const QString& attr, const nlohmann::ordered_json&) override
    {
        calls << "set_template_attr " + attr;
    }
    void set_stock_attr(const QString& attr, const nlohmann::ordered_json&) override
    {
        calls << "set_stock_attr " + attr;
    }
    void rename_template(const QString&, const QString&) override { calls << "rename_template"; }
    void resize_template() override { calls << "resize_template"; }
    void fit_safe() override { calls << "fit_safe"; }
    void test_print() override { calls << "test_print"; }
    void calibration_print() override { calls << "calibration_print"; }
    void sensor_calibrate() override { calls << "sensor_calibrate"; }
    void duplicate_selected() override { calls << "duplicate_selected"; }
    void reorder(int) override { calls << "reorder"; }
    void delete_selected() override { calls << "delete_selected"; }
    void align_selected(const QString&) override { calls << "align_selected"; }
    void distribute(const QString&) override { calls << "distribute"; }
    // Answers with the header itself, as if the column were bound to a field of the same name.
    QString bind_column(const QString& header) override
    {
        calls << "bind_column";
        return header;
    }
    void pick_image(const ElementPtr&) override { calls << "pick_image"; }

    Record current_record() const override { return record; }
    // The row is passed on as the record, with no mapping from columns to fields.
    Record record_from_row(const DataRow& row) const override { return row; }
    QString name_column() const override { return QString(); }
    std::vector<RenderWarning> unmapped_warnings(const Template&) const override { return {}; }
    Context make_ctx() const override
    {
        ++make_ctx_calls;
        // The counter starts at the first template's own value, or at 1 without a template. The
        // clock is fixed at 17 December 2026, 08:00, so printed dates are the same on every run.
        auto t = project_.templates.empty() ? nullptr : project_.templates.front();
        return Context(record, t ? t->counter_start : 1, QDateTime(QDate(2026, 12, 17), QTime(8, 0)));
    }
    QString record_description() const override { return description; }
    QStringList recent() const override { return {}; }
    RemoteService* remote() override { return nullptr; }

    // Unlike current_template() this does not test for an empty list, where front() is undefined,
    // so a test that clears the templates must not call it.
    Template& t() { return *project_.templates.front(); }

    Project project_;
    QStringList headers_;
    std::vector<DataRow> rows_;
    Record record;
    QString description = QStringLiteral("נתונים: ערכי הדוגמה של השדות");
    // Mutable because make_ctx() is const and still has to count its calls.
    mutable int make_ctx_calls = 0;
    mutable QStringList calls;
};

} // namespace orvanta::testing
