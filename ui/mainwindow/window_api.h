#pragma once

// What the properties panel, the dialogs, the print job and the station read and call of the main
// window. They hold the window through this interface so that each can be built and tested against a
// recording fake; MainWindow implements it.

#include "core/datasource/value_map.h"
#include "core/model/model.h"
#include "core/render/render_warning.h"
#include "core/tokens/tokens.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QGraphicsScene;
class QStatusBar;
class QWidget;

namespace orvanta {

class RemoteService;

class WindowApi {
public:
    virtual ~WindowApi() = default;

    // The window itself: parent of the dialogs it opens.
    virtual QWidget* window_widget() = 0;
    virtual QStatusBar* status_bar() = 0;

    // The open project (nullptr on the welcome page) and the template the designer shows (nullptr
    // when none). Never keep the template pointer across a rebuild; ask again.
    virtual Project* project() = 0;
    virtual TemplatePtr current_template() = 0;
    // The loaded table: headers in column order and its rows in table order; both empty when no
    // table is loaded. The references stay valid as long as the window lives.
    virtual const QStringList& headers() const = 0;
    virtual const std::vector<DataRow>& rows() const = 0;
    // The canvas scene of the designer, nullptr before the designer is built.
    virtual QGraphicsScene* scene() = 0;

    // Editing commands; each runs on the interface thread.
    virtual void elements_edited(const std::vector<ElementPtr>& els, const std::optional<QString>& key) = 0;
    virtual void commit(const std::optional<QString>& key) = 0;
    virtual void mark_dirty() = 0;
    virtual void set_template_attr(const QString& attr, const nlohmann::ordered_json& value) = 0;
    virtual void set_stock_attr(const QString& attr, const nlohmann::ordered_json& value) = 0;
    virtual void rename_template(const QString& tid, const QString& name) = 0;
    virtual void resize_template() = 0;
    virtual void fit_safe() = 0;
    virtual void test_print() = 0;
    virtual void calibration_print() = 0;
    virtual void sensor_calibrate() = 0;
    virtual void duplicate_selected() = 0;
    virtual void reorder(int direction) = 0;
    virtual void delete_selected() = 0;
    virtual void align_selected(const QString& how) = 0;
    virtual void distribute(const QString& axis) = 0;
    virtual QString bind_column(const QString& header) = 0;
    virtual void pick_image(const ElementPtr& el) = 0;

    // Data binding and preview.
    virtual Record current_record() const = 0;
    virtual Record record_from_row(const DataRow& row) const = 0;
    virtual QString name_column() const = 0;
    virtual std::vector<RenderWarning> unmapped_warnings(const Template& t) const = 0;
    virtual Context make_ctx() const = 0;
    virtual QString record_description() const = 0;
    // Recent project paths, newest first, only those that exist.
    virtual QStringList recent() const = 0;
    // The station service the window created once at its construction; it lives as long as the
    // window.
    virtual RemoteService* remote() = 0;
};

}  // namespace orvanta
