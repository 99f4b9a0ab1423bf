/*
 * Builds the window once, in a fixed order, and leaves the behaviour to handlers defined elsewhere
 * in the class. A stack holds the welcome page at index 0 and the designer at index 1, and that
 * position, together with a current template, decides whether designer commands may run. The undo
 * stack comes first because the top bar connects to it; the refresh scheduler follows the widgets,
 * and the station service comes last. Buttons hold no logic of their own: each calls a window
 * method or the undo stack. The scene draws with a context it asks the window for, which ties it
 * to the window's state and lifetime.
 */
#include "ui/mainwindow/mainwindow.h"

#include "core/render/render.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/label_scene.h"
#include "ui/canvas/label_view.h"
#include "ui/mainwindow/refresh_scheduler.h"
#include "ui/mainwindow/station_service.h"
#include "ui/mainwindow/top_bar_fit.h"
#include "ui/mainwindow/welcome_page.h"
#include "ui/panels/fields_panel.h"
#include "ui/panels/preview_bar.h"
#include "ui/panels/properties_panel.h"
#include "ui/panels/templates_panel.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/screen_fit.h"
#include "ui/widgets/widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace orvanta {

// Returns a reference to one function-local static, so a factory assigned through it serves every
// window constructed afterwards; existing windows keep the service they have.
MainWindow::StationFactory& MainWindow::station_factory()
{
    static StationFactory factory = [](MainWindow* win) { return new StationService(win); };
    return factory;
}

MainWindow::MainWindow()
    : QMainWindow(nullptr)
    , settings(
          QString::fromUtf8(theme::SETTINGS_ORGANIZATION), QString::fromUtf8(theme::SETTINGS_APPLICATION))
    , renderer([](const Template& t, const Project* p, Context& ctx) { return render_template(t, p, ctx); })
{
    // Must exist before _build_designer, since the top bar connects its undo and redo buttons to
    // this object.
    undo = new QUndoStack(this);
    // On a screen smaller than these sizes the window takes the screen's free area; the panels
    // scroll and the top bar folds in what is left.
    keep_on_screen(*this, QSize(MIN_WIDTH, MIN_HEIGHT), QSize(OPEN_WIDTH, OPEN_HEIGHT));

    auto* root = new QWidget;
    root->setObjectName("Root");
    auto* root_layout = new QVBoxLayout(root);
    root_layout->setContentsMargins(0, 0, 0, 0);
    root_layout->setSpacing(0);
    setCentralWidget(root);
    stack = new QStackedWidget;
    root_layout->addWidget(stack);
    // The order of the two addWidget calls is relied on: _in_designer takes index 1 to be the
    // designer.
    welcome = new WelcomePage(this);
    stack->addWidget(welcome);
    stack->addWidget(_build_designer());

    _actions();
    // Created once the designer's widgets exist; REFRESH_MS gives it 60 milliseconds.
    _refresh_timer = new RefreshScheduler(
        REFRESH_MS, [this] { _do_refresh(); }, this);
    show_welcome();

    // Last, after the welcome page shows: the service's first hello must not wait on the window.
    remote_ = station_factory()(this);
    connect(remote_, &StationService::changed, this, [this] { _remote_chip(); });
}

// The members, project and rows among them, are destroyed before the base class deletes the child
// widgets and the scene. A scene signal in that gap would reach a half-destroyed window.
MainWindow::~MainWindow()
{
    // The scene outlives the view while the window's children go; it must not call back in here.
    scene_->blockSignals(true);
}

QStatusBar* MainWindow::status_bar()
{
    return statusBar();
}

// Both parts are needed: callers such as test_print go on to dereference the template, and the
// page index alone does not show that there is one.
bool MainWindow::_in_designer() const
{
    return stack->currentIndex() == 1 && template_ != nullptr;
}

QWidget* MainWindow::_build_top_bar()
{
    auto* bar = new QFrame;
    bar->setObjectName("TopBar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(4);

    auto* logo = new QLabel;
    logo->setPixmap(theme::logo_pixmap(30));
    row->addWidget(logo);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* brand = new QLabel(QString::fromUtf8(theme::APP_NAME));
    brand->setObjectName("Brand");
    brand->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13pt; font-weight: 800;").arg(QLatin1String(theme::NAVY)));
    auto* tagline = new QLabel(QString::fromUtf8(theme::APP_SUB));
    tagline->setStyleSheet(QStringLiteral("color: %1; font-size: 7.5pt;").arg(QLatin1String(theme::MUTED)));
    names->addWidget(brand);
    names->addWidget(tagline);
    row->addLayout(names);

    // Kept as a member, like the chip and the undo buttons below, so that its text can follow the
    // window's state after the bar is built.
    proj_lbl = new ElidingButton;
    proj_lbl->setObjectName("Link");
    // A long project name gives way before any tool of the bar does.
    proj_lbl->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    proj_lbl->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(theme::MUTED)));
    proj_lbl->setToolTip(QStringLiteral("חזרה למסך הפתיחה"));
    connect(proj_lbl, &QPushButton::clicked, this, [this] { show_welcome(); });
    row->addWidget(proj_lbl);

    // In a bar too narrow for all, the chip shortens its text beside the icon rather than centring
    // both past its ends, where the icon lands on the text's first letter.
    remote_chip = new ElidingButton;
    remote_chip->setIcon(theme::icon("phone", theme::MUTED, 16));
    connect(remote_chip, &QPushButton::clicked, this, [this] { open_remote(); });
    // Hidden until the station has something to show; the service does not exist yet while the bar
    // is built.
    remote_chip->hide();
    row->addWidget(remote_chip);

    row->addWidget(vsep());
    row->addWidget(tool("new", QStringLiteral("פרויקט חדש (Ctrl+N)"), [this] { new_project(); }));
    row->addWidget(tool("open", QStringLiteral("פתח פרויקט (Ctrl+O)"), [this] { open_dialog(); }));
    row->addWidget(tool("save", QStringLiteral("שמור (Ctrl+S)"), [this] { save(); }));
    row->addWidget(vsep());

    b_undo = tool("undo", QStringLiteral("בטל (Ctrl+Z)"), [this] { undo->undo(); });
    b_redo = tool("redo", QStringLiteral("בצע שוב (Ctrl+Y)"), [this] { undo->redo(); });
    // The stack signals only changes, and a new stack is empty, so the disabled starting state is
    // set by hand below.
    connect(undo, &QUndoStack::canUndoChanged, b_undo, &QToolButton::setEnabled);
    connect(undo, &QUndoStack::canRedoChanged, b_redo, &QToolButton::setEnabled);
    b_undo->setEnabled(false);
    b_redo->setEnabled(false);
    row->addWidget(b_undo);
    row->addWidget(b_redo);
    row->addWidget(vsep());

    auto* caption = new QLabel(QStringLiteral("הוסף:"));
    caption->setObjectName("Muted");
    row->addWidget(caption);
    std::vector<QToolButton*> add_buttons;
    // One button for each element type. The key serves as both icon name and the type given to
    // add_element, while the shown name goes into the tooltip and the label.
    for (const auto& [type, name] : theme::TYPE_NAMES) {
        // An owned copy, captured by value, because the click handler runs long after this loop
        // has ended.
        const QString element_type = QString::fromLatin1(type);
        const QString shown = QString::fromUtf8(name);
        add_buttons.push_back(tool(
            element_type, QStringLiteral("הוסף ") + shown,
            [this, element_type] { add_element(element_type); }, shown));
        row->addWidget(add_buttons.back());
    }
    // Takes the spare width, which pushes the phone and print buttons to the far end of the bar.
    row->addStretch(1);

    row->addWidget(tool("phone", QStringLiteral("שליחה מהטלפון: חיבור, פרסום תבניות וקבלת הדפסות"),
        [this] { open_remote(); }));
    auto* test_button = new QPushButton(QStringLiteral("  הדפסת בדיקה"));
    test_button->setIcon(theme::icon("print"));
    test_button->setToolTip(QStringLiteral("מדבקה אחת מהשורה המוצגת (Ctrl+P)"));
    connect(test_button, &QPushButton::clicked, this, [this] { test_print(); });
    row->addWidget(test_button);
    auto* print_button = new QPushButton(QStringLiteral("  הדפסה מהקובץ"));
    print_button->setObjectName("Primary");
    print_button->setIcon(theme::icon("data", "#FFFFFF"));
    print_button->setToolTip(QStringLiteral("בחירת שורות וכמויות והדפסה (Ctrl+Shift+P)"));
    connect(print_button, &QPushButton::clicked, this, [this] { print_from_file(); });
    row->addWidget(print_button);
    // Called after the row is complete, and given the add buttons separately from the rest of the
    // bar.
    keep_top_bar_whole(bar, row, std::move(add_buttons));
    return bar;
}

QWidget* MainWindow::_build_designer()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_build_top_bar());

    // The callback runs whenever the scene asks for a context, so items follow the current record
    // and settings instead of a copy taken at construction.
    scene_ = new LabelScene([this] {
        Context ctx = make_ctx();
        // An item drawn with another context than the last refresh's: the next refresh draws all.
        if (_items_drawn && !(*_items_drawn == DrawnContext::of(ctx))) _items_drawn.reset();
        return ctx;
    });
    // Owned by the window rather than by the canvas that shows it, hence the signal blocking in
    // the destructor.
    scene_->setParent(this);
    canvas = new CanvasWidget(scene_);
    templates_panel = new TemplatesPanel;
    fields_panel = new FieldsPanel;
    props = new PropertiesPanel(this);

    auto* left = new QSplitter(Qt::Vertical);
    left->setChildrenCollapsible(false);
    left->addWidget(templates_panel);
    left->addWidget(fields_panel);
    left->setSizes({ 200, 460 });
    left->setHandleWidth(8);

    auto* canvas_frame = new QWidget;
    canvas_frame->setObjectName("Panel");
    canvas_frame->setAttribute(Qt::WA_StyledBackground, true);
    auto* frame_layout = new QVBoxLayout(canvas_frame);
    frame_layout->setContentsMargins(1, 1, 1, 1);
    frame_layout->addWidget(canvas);

    auto* body = new QSplitter(Qt::Horizontal);
    // With collapsing off, dragging a handle stops at the minimum widths set below instead of
    // hiding a panel.
    body->setChildrenCollapsible(false);
    body->setHandleWidth(8);
    body->addWidget(left);
    body->addWidget(canvas_frame);
    body->addWidget(props);
    left->setMinimumWidth(230);
    props->setMinimumWidth(290);
    // Only the canvas has a stretch factor, so a wider window gives its extra width to the canvas
    // and the side panels stay as they are.
    body->setStretchFactor(1, 1);
    // These act as proportions: they add up to 1440, the opening width, but margins of 20 and two
    // handles of 8 leave about 1404, and the splitter shares out the shortfall.
    body->setSizes({ 260, 860, 320 });

    auto* body_box = new QWidget;
    auto* body_layout = new QVBoxLayout(body_box);
    body_layout->setContentsMargins(10, 10, 10, 10);
    body_layout->addWidget(body);
    // The stretch of 1 gives spare height to the body; the top bar and preview bar keep their own.
    column->addWidget(body_box, 1);

    preview = new PreviewBar;
    column->addWidget(preview);

    // Runs last, when the scene, canvas, panels and preview bar it wires together all exist.
    _connect_designer();
    return page;
}

} // namespace orvanta
