#pragma once
// The program's one window: the welcome page and the designer page in a stack, the open project
// and everything the designer knows about it. The implementation is split by concern:
//   mainwindow.cpp        construction, designer layout and signal wiring
//   designer_links.cpp    the calls into the canvas, the side panels and the properties panel
//   shortcuts.cpp         the window-wide keys
//   station_chip.cpp      the station chip and the station window
//   project_files.cpp     new, open, example, save, close, title and dirty mark
//   recent_projects.cpp   the recent list in the settings store
//   edit_loop.cpp         commit, undo restore and element edits (SnapCmd in snap_cmd.*)
//   refresh.cpp           the debounced preview refresh (RefreshScheduler in refresh_scheduler.*)
//   data_preview.cpp      table loading, records, the preview context and the preview controls
//   element_commands.cpp  selection, placement, order and alignment of elements
//   template_commands.cpp switching, renaming and settings of templates
//   print_commands.cpp    test print, calibration and printing from the table
#include "core/designer/records.h"
#include "core/designer/table_stamp.h"
#include "ui/mainwindow/drawn_context.h"
#include "ui/mainwindow/snapshot.h"
#include "ui/mainwindow/template_thumbs.h"
#include "ui/mainwindow/window_api.h"

#include <QMainWindow>
#include <QPointF>
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

class QGraphicsScene;
class QPoint;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QUndoStack;
class QWidget;

namespace orvanta {

class CanvasWidget;
class FieldsPanel;
class PropertiesPanel;
class LabelScene;
class PreviewBar;
class RefreshScheduler;
class StationService;
class TemplatesPanel;
class WelcomePage;

// A label raster renderer: the refresh renders through it so tests can count renders.
using LabelRenderer = std::function<QImage(const Template&, const Project*, Context&)>;

class MainWindow : public QMainWindow, public WindowApi {
    Q_OBJECT

public:
    static constexpr int MIN_WIDTH = 1180;
    static constexpr int MIN_HEIGHT = 740;
    static constexpr int OPEN_WIDTH = 1440;
    static constexpr int OPEN_HEIGHT = 880;
    static constexpr int REFRESH_MS = 60;

    // Makes the station service of a new window; tests replace it to play the station's states.
    using StationFactory = std::function<StationService*(MainWindow*)>;
    static StationFactory& station_factory();
    // Runs the new-project wizard; the project it wrote to its file, or none when cancelled. Empty:
    // the program's own.
    using NewProjectRunner = std::function<std::optional<Project>(MainWindow*)>;
    static NewProjectRunner& new_project_runner();
    // Opens the print job from the table once rows are loaded; tests put their own in its place.
    using PrintJobRunner = std::function<void(MainWindow*)>;
    static PrintJobRunner& print_job_runner();

    MainWindow();
    ~MainWindow() override;

    // ---- state (what each holds and who writes it is told where it is written)
    QSettings settings;
    std::unique_ptr<Project> project_; // none while the welcome page is shown
    TemplatePtr template_; // "template" is a keyword; the template shown on the canvas
    QStringList headers_;
    std::vector<DataRow> rows_;
    TableRecords records; // bound to rows_
    std::optional<QString> data_error;
    // The data file as the last load found it, to see a table saved again since.
    std::optional<TableStamp> table_stamp_;
    QString preview_mode = QStringLiteral("sample");
    int row_index = 0;
    bool show_tokens = false;
    bool thermal = false;
    bool dirty = false;
    std::map<QString, Snapshot> _snaps;
    // Raised by a field or template rename that resets baselines: steps made before it never take
    // a later edit into their run.
    int snap_generation = 0;
    std::vector<ElementPtr> _clip;
    QUndoStack* undo = nullptr;
    RefreshScheduler* _refresh_timer = nullptr;
    QStackedWidget* stack = nullptr;
    WelcomePage* welcome = nullptr;
    // The station as the chip sees it; start-up puts the real one in the station factory.
    StationService* remote_ = nullptr;
    bool _sel_pending = false;
    // Selection changes the scene has announced, and what the properties panel was last built for
    // with the count at that moment: a gathered change the panel already shows rebuilds nothing.
    int _selection_changes = 0;
    struct PropsShown {
        TemplatePtr tpl;
        std::vector<ElementPtr> els;
        int selection_changes = -1;
        // The template's settings the template panel was built from; none for an element panel.
        std::shared_ptr<const Template> settings;
    } _props_shown;
    // What every element item last drew with; none when unknown or when some item drew with another.
    std::optional<DrawnContext> _items_drawn;
    LabelRenderer renderer;
    // The clock a print (the test print, the print job from the table) reads once, when it starts;
    // empty: the system's. The preview keeps the moment it is drawn.
    WallClock print_clock;
    // The templates list's thumbnails by what they were drawn from; emptied with each project.
    TemplateThumbs thumbs;

    // ---- designer widgets, built once by _build_designer
    QPushButton* proj_lbl = nullptr;
    QPushButton* remote_chip = nullptr;
    QToolButton* b_undo = nullptr;
    QToolButton* b_redo = nullptr;
    LabelScene* scene_ = nullptr;
    CanvasWidget* canvas = nullptr;
    TemplatesPanel* templates_panel = nullptr;
    FieldsPanel* fields_panel = nullptr;
    PropertiesPanel* props = nullptr;
    PreviewBar* preview = nullptr;

    bool _in_designer() const;

    // ---- WindowApi
    QWidget* window_widget() override { return this; }
    QStatusBar* status_bar() override;
    Project* project() override { return project_.get(); }
    TemplatePtr current_template() override { return template_; }
    const QStringList& headers() const override { return headers_; }
    const std::vector<DataRow>& rows() const override { return rows_; }
    QGraphicsScene* scene() override;
    void elements_edited(const std::vector<ElementPtr>& els, const std::optional<QString>& key) override;
    void commit(const std::optional<QString>& key) override;
    void mark_dirty() override;
    void set_template_attr(const QString& attr, const nlohmann::ordered_json& value) override;
    void set_stock_attr(const QString& attr, const nlohmann::ordered_json& value) override;
    void rename_template(const QString& tid, const QString& name) override;
    void resize_template() override;
    void fit_safe() override;
    void test_print() override;
    void calibration_print() override;
    void sensor_calibrate() override;
    void duplicate_selected() override;
    void reorder(int direction) override;
    void delete_selected() override;
    void align_selected(const QString& how) override;
    void distribute(const QString& axis) override;
    QString bind_column(const QString& header) override;
    void pick_image(const ElementPtr& el) override;
    Record current_record() const override;
    Record record_from_row(const DataRow& row) const override;
    QString name_column() const override;
    std::vector<RenderWarning> unmapped_warnings(const Template& t) const override;
    Context make_ctx() const override;
    QString record_description() const override;
    QStringList recent() const override { return _recent(); }
    RemoteService* remote() override;

    // ---- project files
    bool _confirm_discard();
    void new_project();
    void open_dialog();
    void open_project(const QString& path);
    void open_example();
    void set_project(Project p);
    void show_welcome();
    bool save();
    bool save_as();
    void _title();
    // Opens a file without asking about unsaved changes first; the callers have asked.
    void open_project_file(const QString& path);

    // ---- recent projects
    QStringList _recent() const;
    void _push_recent(const QString& path);

    // ---- station
    void _remote_chip();
    void open_remote();

    // ---- edit loop and undo
    void restore_state(const QString& tid, Snapshot state);
    void schedule_refresh();
    void _do_refresh();

    // ---- table, records and preview
    void load_data(bool notify = false);
    // Reads the table again, with the note, when its file changed on disk since the last load;
    // true when it did.
    bool reload_if_changed();
    std::optional<QString> _ds_path() const;
    QString guess_name_column() const;
    QString row_name(int i) const;
    void _preview_mode(const QString& mode);
    void _preview_row(int i);
    void _search(const QString& text);
    void _tokens(bool on);
    void _thermal(bool on);
    void _zoom(double factor);
    QIcon template_icon(const Template& t, const QImage* img = nullptr) const;
    // The thumbnail of a label already in its printed form.
    static QIcon template_icon_of_mono(const QImage& mono);
    // The thumbnail of a row of the templates list: drawn again only when it would differ.
    QIcon list_thumbnail(const Template& t);

    // ---- fields and the data table
    void add_field();
    void delete_field(const QString& name);
    void edit_field(const QString& name);
    void connect_data();

    // ---- templates
    void switch_template(const QString& tid);
    void add_template();
    void duplicate_template(const QString& tid);
    void delete_template(const QString& tid);

    // ---- elements
    std::vector<ElementPtr> _selected() const;
    void _select_all();
    void _selection_changed();
    void _apply_selection();
    QPointF _place(double w, double h) const;
    void copy_selected();
    void paste();
    void nudge(double dx, double dy);
    void add_element(const QString& type);
    void _field_dropped(const QString& name, const QPointF& pos, const ElementPtr& target);
    void _context_menu(const QPoint& pos);
    void _toggle_lock(const ElementPtr& e);

    // ---- printing
    // The template's printer and its effective route; none (after telling the user) without a
    // printer.
    std::optional<std::pair<QString, QString>> _printer_and_mode();
    void print_from_file();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* _build_designer();
    QWidget* _build_top_bar();
    void _connect_designer();
    void _actions();

    // The calls into the canvas, the side panels and the properties panel, in one place.
    void canvas_show_template();
    void canvas_forget_project();
    void canvas_rebuild(const std::optional<QStringList>& keep);
    void canvas_sync(const ElementPtr& el);
    void canvas_update_rulers();
    void canvas_refresh_items();
    // Warning marks on the warned elements and the label drawn faintly into the other positions.
    void canvas_show_marks(const std::vector<RenderWarning>& warnings, const QImage& label);
    // The print form over the label, or none to take it away; then the scene repaints.
    void canvas_set_thermal(const std::optional<QImage>& print_form);
    QStringList canvas_selected_ids() const;
    void canvas_select_ids(const QStringList& ids);
    // The stock strip around the label changed: scene rectangle and repaint.
    void canvas_stock_changed();
    void canvas_fit_later();
    void canvas_fit_now();
    bool canvas_has_focus() const;
    void templates_reload();
    void templates_set_icon(const QString& tid, const QIcon& icon);
    void fields_reload();
    void preview_set_rows();
    void preview_set_mode(const QString& mode);
    void preview_set_index(int i);
    void preview_update_nav();
    void preview_set_warnings(const std::vector<RenderWarning>& warnings);
    void preview_set_summary(const QString& summary);
    void props_show_selection();
    // After an undo: builds the panel for the selection unless it would be the template panel it
    // already shows, built from the settings the template had before the undo and has after it.
    void props_show_restored(const Template& settings_before);
    void props_show_for(const std::vector<ElementPtr>& els);
    void props_refresh_geometry(const ElementPtr& el);
};

} // namespace orvanta
