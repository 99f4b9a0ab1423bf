/*
 * Gives code written against WindowApi something to run on without the program's own main window.
 * Queries answer with null, empty or default values, so the code under test sees a window with no
 * project, template or scene. A test fills the two public fields, and recent() and remote() pass
 * them on. The editing and printing calls have empty bodies and leave no trace to check.
 */
#pragma once
// A main window for the station tests: a real QMainWindow with a status bar, the station service it
// owns and a settable list of recent projects; every editing command does nothing.
#include "core/remote/remote_service.h"
#include "ui/mainwindow/window_api.h"

#include <QMainWindow>
#include <QStatusBar>

namespace orvanta::testing {

class StationWindowFake final : public QMainWindow, public WindowApi {
public:
    QWidget* window_widget() override { return this; }
    // QMainWindow makes the bar on the first call and keeps it, so later calls return the same
    // one.
    QStatusBar* status_bar() override { return statusBar(); }
    Project* project() override { return nullptr; }
    TemplatePtr current_template() override { return nullptr; }
    const QStringList& headers() const override { return headers_; }
    const std::vector<DataRow>& rows() const override { return rows_; }
    QGraphicsScene* scene() override { return nullptr; }
    void elements_edited(const std::vector<ElementPtr>&, const std::optional<QString>&) override { }
    void commit(const std::optional<QString>&) override { }
    void mark_dirty() override { }
    void set_template_attr(const QString&, const nlohmann::ordered_json&) override { }
    void set_stock_attr(const QString&, const nlohmann::ordered_json&) override { }
    void rename_template(const QString&, const QString&) override { }
    void resize_template() override { }
    void fit_safe() override { }
    void test_print() override { }
    void calibration_print() override { }
    void sensor_calibrate() override { }
    void duplicate_selected() override { }
    void reorder(int) override { }
    void delete_selected() override { }
    void align_selected(const QString&) override { }
    void distribute(const QString&) override { }
    QString bind_column(const QString&) override { return {}; }
    void pick_image(const ElementPtr&) override { }
    Record current_record() const override { return {}; }
    Record record_from_row(const DataRow&) const override { return {}; }
    QString name_column() const override { return {}; }
    std::vector<RenderWarning> unmapped_warnings(const Template&) const override { return {}; }
    Context make_ctx() const override { return Context(); }
    QString record_description() const override { return {}; }
    QStringList recent() const override { return recent_projects; }
    RemoteService* remote() override { return service; }

    QStringList recent_projects;
    // Null until a test sets it, and remote() hands that null on. This class does not delete it.
    RemoteService* service = nullptr;

private:
    // Held as members because headers() and rows() return references, which would dangle on a
    // temporary. Nothing here fills them, so both stay empty.
    QStringList headers_;
    std::vector<DataRow> rows_;
};

} // namespace orvanta::testing
