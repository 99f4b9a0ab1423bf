/*
 * Builds the window that ties this station to a phone app: it asks the relay for a pairing code,
 * publishes the ticked project files and lists the print jobs that came in. Button presses go to
 * the remote service or its relay, and the service's changed signal brings the result back through
 * _render, which redraws from the service's present state. The pairing code's deadline also serves
 * as the mark that a code is running, and a one-second timer counts it down. Project paths live in
 * the service's shared configuration, which is read and written here under its lock.
 */
#include "ui/station/remote_dialog.h"

#include "core/model/model.h"
#include "core/model/number_text.h"
#include "core/remote/remote_service.h"
#include "platform/data_folders.h"
#include "platform/unexpected_error.h"
#include "ui/mainwindow/window_api.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/screen_fit.h"
#include "ui/widgets/widgets.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvanta {

namespace {

const QString TITLE = QStringLiteral("שליחה מהטלפון");
const QString CODE_TITLE = QStringLiteral("קוד צימוד");
const QString UNPAIR_TITLE = QStringLiteral("ניתוק");
const QString PUBLISH_TITLE = QStringLiteral("פרסום");
// Ten minutes, counted here from the moment the relay's answer arrives; of that answer only the
// code itself is read.
constexpr int CODE_VALID_S = 10 * 60;

// Returns the label it was given, so a construction can be wrapped in place; ownership does not
// change.
QLabel* plain_label(QLabel* label)
{
    // Relay texts, account names and paths are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Reads a count without trusting the answer's shape: a missing member, a non-number or an answer
// that is no object gives 0. A fractional number is cut towards zero, so 12.9 becomes 12.
std::int64_t count_member(const Json& answer, const char* key)
{
    const auto it = answer.find(key);
    if (it == answer.end() || !it->is_number()) return 0;
    return it->is_number_float() ? std::int64_t(it->get<double>()) : it->get<std::int64_t>();
}

// Absent and null both read as empty text, which the callers take as "not set yet". A value of
// another type is written out as JSON, so the number 42 reads as "42". The data is read in place,
// so the caller holds the configuration's lock.
QString config_text_member(const Json& data, const char* key)
{
    const auto it = data.find(key);
    if (it == data.end() || it->is_null()) return QString();
    return it->is_string() ? QString::fromStdString(it->get<std::string>())
                           : QString::fromStdString(it->dump());
}

} // namespace

// Built at the first call and kept until the program ends, so the returned reference stays valid.
// A status without an entry here is not an error: _render then shows its raw text in the muted
// colour.
const std::vector<StatusText>& status_texts()
{
    static const std::vector<StatusText> table = {
        { QStringLiteral("printed"), QStringLiteral("הודפס"), QString::fromLatin1(theme::OK) },
        { QStringLiteral("failed"), QStringLiteral("נכשל"), QString::fromLatin1(theme::DANGER) },
        { QStringLiteral("claimed"), QStringLiteral("בהדפסה"), QString::fromLatin1(theme::ACCENT) },
    };
    return table;
}

// Minutes are not padded and seconds always take two digits: 65 gives 1:05 and 600 gives 10:00.
// _countdown calls it with at least 1.
QString time_left_text(qint64 seconds)
{
    return QStringLiteral("תקף עוד %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The order matters towards the end: the widgets must exist before _fill_projects and _render
// write into them, and the check box gets its first value before its signal is connected.
RemoteDialog::RemoteDialog(WindowApi* main_window)
    : QDialog(main_window->window_widget())
    , main(main_window)
    , svc(main_window->remote())
{
    setWindowTitle(TITLE);
    keep_on_screen(*this, QSize(780, 760));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(22, 18, 22, 18);
    outer->setSpacing(10);
    // On a screen shorter than the window the sections scroll; the close row stays in reach.
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    layout->addWidget(title(TITLE, QStringLiteral("H2")));
    layout->addWidget(
        muted(QStringLiteral("עובדים בוחרים תבנית ומוצר באפליקציה \"אורבנטה מובייל\", והמדבקות יוצאות כאן, "
                             "במדפסת שמוגדרת בתבנית. אין צורך באותה רשת - הכול עובר דרך שרת Tarvel.")));
    state = plain_label(new QLabel(this));
    state->setWordWrap(true);
    auto* state_row = new QHBoxLayout();
    state_row->addWidget(state, 1);
    b_keyring = new QPushButton(OPEN_KEYRING_TEXT, this);
    // Enter keeps its meaning in this window; the keyring's prompt comes only when asked for.
    b_keyring->setAutoDefault(false);
    state_row->addWidget(b_keyring);
    layout->addLayout(state_row);

    layout->addWidget(title(QStringLiteral("1. חיבור לאפליקציה"), QStringLiteral("SectionTitle")));
    auto* pairing = new QHBoxLayout();
    b_code = new QPushButton(QStringLiteral("צור קוד צימוד"), this);
    b_code->setObjectName(QStringLiteral("Primary"));
    code = plain_label(new QLabel(this));
    QFont code_font(QStringLiteral("Consolas"), 26);
    code_font.setBold(true);
    code_font.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    code->setFont(code_font);
    code->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 6px 18px;")
                            .arg(QString::fromLatin1(theme::NAVY), QString::fromLatin1(theme::ACCENT_SOFT)));
    // The window's texts are Hebrew, so the code gets a fixed direction to keep its characters in
    // the order they are typed.
    code->setLayoutDirection(Qt::LeftToRight);
    // Stays hidden until _make_code has a code to show.
    code->hide();
    code_info = plain_label(muted(QString(), QStringLiteral("Faint")));
    b_unpair = new QPushButton(QStringLiteral("נתק את העמדה"), this);
    b_unpair->setObjectName(QStringLiteral("Danger"));
    pairing->addWidget(b_code);
    pairing->addWidget(code);
    pairing->addWidget(code_info, 1);
    pairing->addWidget(b_unpair);
    layout->addLayout(pairing);

    layout->addWidget(title(QStringLiteral("2. פרויקטים שיופיעו באפליקציה"), QStringLiteral("SectionTitle")));
    list = new QListWidget(this);
    list->setMinimumHeight(150);
    // The application's sheet makes list rows transparent, which leaves their check boxes a dark
    // square either way; here the boxes get a look of their own so checked and unchecked read apart.
    list->setStyleSheet(
        QStringLiteral("QListWidget::indicator { width: 14px; height: 14px; border-radius: 4px; "
                       "border: 1px solid %1; background: #FFFFFF; }"
                       "QListWidget::indicator:checked { border: 4px solid %2; background: #FFFFFF; }")
            .arg(QString::fromLatin1(theme::MUTED), QString::fromLatin1(theme::ACCENT)));
    layout->addWidget(list);
    auto* publishing = new QHBoxLayout();
    b_add = new QPushButton(QStringLiteral("הוסף פרויקט…"), this);
    pub_info = plain_label(muted(QString(), QStringLiteral("Faint")));
    b_pub = new QPushButton(QStringLiteral("  פרסם לאפליקציה"), this);
    b_pub->setObjectName(QStringLiteral("Primary"));
    b_pub->setIcon(theme::icon(QStringLiteral("phone"), QStringLiteral("#FFFFFF")));
    publishing->addWidget(b_add);
    publishing->addWidget(pub_info, 1);
    publishing->addWidget(b_pub);
    layout->addLayout(publishing);
    layout->addWidget(
        muted(QStringLiteral("לאפליקציה עוברים: שמות התבניות, השדות שצריך להקליד, ורשימת מוצרים לחיפוש (שם "
                             "וברקוד). מחירים ושאר הערכים נלקחים מהאקסל כאן, ברגע ההדפסה. שינית תבנית? פרסם "
                             "שוב."),
            QStringLiteral("Faint")));

    layout->addWidget(title(QStringLiteral("3. קבלת הדפסות"), QStringLiteral("SectionTitle")));
    accept_cb = new QCheckBox(QStringLiteral("קבל הדפסות מהטלפון כל עוד אורבנטה פתוח במחשב הזה"), this);
    accept_cb->setChecked(svc->accepting()); // before the connection: opening changes nothing
    layout->addWidget(accept_cb);
    table = new QTableWidget(0, 4, this);
    table->setHorizontalHeaderLabels(
        { QStringLiteral("שעה"), QStringLiteral("עבודה"), QStringLiteral("כמות"), QStringLiteral("מצב") });
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // The job title takes the width that is left; the time, quantity and status columns fit their
    // contents.
    for (int column = 0; column < 4; ++column)
        table->horizontalHeader()->setSectionResizeMode(
            column, column == 1 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    layout->addWidget(table, 1);
    // Only the sections go into the shrinking area; the bottom row is added to the outer layout
    // after it, which is what keeps the close button out of the scrolling.
    outer->addWidget(squeezing(page), 1);

    auto* bottom = new QHBoxLayout();
    QString station_id;
    {
        // The lock covers just the copy of the text, and the label is built after it is released.
        std::lock_guard hold(svc->cfg()->lock);
        station_id = config_text_member(svc->cfg()->data, "station_id");
    }
    QLabel* id_line = plain_label(muted(
        QStringLiteral("מזהה עמדה: ") + (station_id.isEmpty() ? QStringLiteral("טרם נרשמה") : station_id),
        QStringLiteral("Faint")));
    // One short line: wrapped, the stretch beside it would squeeze the id under its caption.
    id_line->setWordWrap(false);
    bottom->addWidget(id_line);
    bottom->addStretch(1);
    b_close = new QPushButton(QStringLiteral("סגור"), this);
    bottom->addWidget(b_close);
    outer->addLayout(bottom);

    // The dialog is the context object of these connections, so Qt drops them when it is destroyed
    // and no lambda runs on a dead window.
    connect(b_keyring, &QPushButton::clicked, this, [this] { svc->open_keyring(); });
    connect(b_code, &QPushButton::clicked, this, [this] { _make_code(); });
    connect(b_unpair, &QPushButton::clicked, this, [this] { _unpair(); });
    connect(b_add, &QPushButton::clicked, this, [this] { _add_project(); });
    connect(b_pub, &QPushButton::clicked, this, [this] { _publish(); });
    connect(accept_cb, &QCheckBox::toggled, this, [this](bool on) { _accept_toggled(on); });
    connect(b_close, &QPushButton::clicked, this, &QDialog::accept);

    // Timer and deadline come from the same service clock, so the ticks and the time left are
    // measured alike. It is not started here; _make_code does that once there is a code.
    _tick = svc->clock().timer(this);
    _tick->timeout = [this] { _countdown(); };
    _fill_projects();
    // Connected before hello is called, so a change which that call brings about reaches the
    // window. The direct _render below fills the window at once, without waiting for a first
    // signal.
    connect(svc, &RemoteService::changed, this, [this] { _render(); });
    _render();
    svc->hello();
}

RemoteDialog::~RemoteDialog() = default;

// Keeps no record of what was drawn before: texts, colours, button visibility and the job table
// are all set again from the service, so it may be called at any time and any number of times.
void RemoteDialog::_render()
{
    QString text;
    QString background;
    QString colour;
    // The first matching state wins. Waiting for the keyring comes before a connection error, and
    // an error counts only while offline, so a paired station that lost its connection shows the
    // error instead of the account name. An old error left over while online is ignored.
    if (svc->waiting_for_keyring()) {
        text = QStringLiteral("ממתין לפתיחת מחזיק המפתחות · הצימוד לטלפונים שמור");
        background = QString::fromLatin1(theme::WARN_SOFT);
        colour = QString::fromLatin1(theme::WARN);
    } else if (!svc->error().isEmpty() && !svc->online()) {
        text = QStringLiteral("אין חיבור לשרת Tarvel · ") + svc->error();
        background = QString::fromLatin1(theme::WARN_SOFT);
        colour = QString::fromLatin1(theme::WARN);
    } else if (svc->paired()) {
        text = QStringLiteral("✓ מחובר לחשבון: ") + svc->account();
        background = QString::fromLatin1(theme::OK_SOFT);
        colour = QString::fromLatin1(theme::OK);
        if (_code_exp) {
            _tick->stop();
            _code_exp.reset();
            code->hide();
            code_info->setText(QString());
        }
    } else {
        text = QStringLiteral("העמדה לא מחוברת לאפליקציה עדיין. צור קוד צימוד והקלד אותו בטלפון.");
        background = QString::fromLatin1(theme::ACCENT_SOFT);
        colour = QString::fromLatin1(theme::ACCENT);
    }
    state->setText(text);
    state->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 9px 12px; font-weight: 600;")
            .arg(background, colour));
    b_keyring->setVisible(svc->waiting_for_keyring());
    // Follows pairing alone, not the state line above, so a paired station can still be unpaired
    // while the line shows an error.
    b_unpair->setVisible(svc->paired());
    b_code->setText(
        svc->paired() ? QStringLiteral("הוסף חשבון / צור קוד חדש") : QStringLiteral("צור קוד צימוד"));

    const auto& log = svc->log();
    // Rows beyond the new size are removed here, and setItem below replaces and deletes the items
    // of the rows that stay, so repeated calls pile up nothing.
    table->setRowCount(int(log.size()));
    for (int i = 0; i < int(log.size()); ++i) {
        const JobLogEntry& entry = log[size_t(i)];
        // Stands as the text when the loop finds no known status.
        QString label = entry.status;
        QString status_colour = QString::fromLatin1(theme::MUTED);
        for (const StatusText& known : status_texts())
            if (known.status == entry.status) {
                label = known.label;
                status_colour = known.colour;
            }
        // The quantity is kept as JSON because it may be text or a number: the text "3" and the
        // number 3 both show as 3. Dumping a text would put quotation marks around it.
        const QString qty = entry.qty.is_string() ? QString::fromStdString(entry.qty.get<std::string>())
                                                  : QString::fromStdString(entry.qty.dump());
        table->setItem(i, 0, new QTableWidgetItem(entry.time.toString(QStringLiteral("HH:mm:ss"))));
        table->setItem(i, 1, new QTableWidgetItem(entry.title));
        table->setItem(i, 2, new QTableWidgetItem(qty));
        auto* status = new QTableWidgetItem(label + QStringLiteral(" · ") + entry.message);
        status->setForeground(QBrush(QColor(status_colour)));
        table->setItem(i, 3, status);
    }
}

// Nothing in the window changes until a usable code has arrived, so a failure leaves the earlier
// display as it was. The relay's own errors go to the user in a box, and anything else goes to the
// general error report.
void RemoteDialog::_make_code()
{
    Json answer;
    try {
        // Registration comes first because a code is asked for on behalf of a station the relay
        // knows.
        svc->relay()->ensure_registered(svc->info());
        answer = svc->relay()->pair_code();
    } catch (const RelayError& error) {
        prompts::warning(this, CODE_TITLE, error.message());
        return;
    } catch (...) {
        report_current_exception(QStringLiteral("station pairing code"));
        return;
    }
    const auto value = answer.find("code");
    // The three checks run in this order because each needs the one before: the member must exist
    // to be asked for its type, and must be text to be asked whether it is empty.
    if (value == answer.end() || !value->is_string() || value->get_ref<const std::string&>().empty()) {
        prompts::warning(this, CODE_TITLE, MSG_BAD_RESPONSE);
        return;
    }
    code->setText(QString::fromStdString(value->get<std::string>()));
    code->show();
    // Set before _countdown, which returns at once without a deadline. The direct call shows the
    // remaining time immediately instead of a second later. The deadline is in milliseconds: 600
    // seconds add 600000 to the clock's reading.
    _code_exp = svc->clock().elapsed_ms() + qint64(CODE_VALID_S) * 1000;
    _countdown();
    _tick->start(1000);
}

// Runs once from _make_code and then at every tick, and ends itself by stopping the timer and
// clearing the deadline.
void RemoteDialog::_countdown()
{
    if (!_code_exp) return;
    // Taken from the clock at every tick, so a late tick skips a second instead of drifting.
    const qint64 left = (*_code_exp - svc->clock().elapsed_ms()) / 1000;
    // Whole seconds are cut down, so with 1000 ms left the line shows 0:01 and with 999 ms left
    // the code already counts as expired; 0:00 is never shown.
    if (left <= 0) {
        code->hide();
        code_info->setText(QStringLiteral("פג תוקף הקוד. צור קוד חדש."));
        _tick->stop();
        _code_exp.reset();
        return;
    }
    code_info->setText(
        QStringLiteral("הקלד את הקוד באפליקציה \"אורבנטה מובייל\" › הוסף עמדה.\n") + time_left_text(left));
    // Calls on the service at 595, 590 and so on while the code is on show; a pairing reported by
    // its changed signal then reaches _render. A late tick that jumps from 11 to 9 passes over the
    // call at 10, and the next one comes at 5.
    if (left % 5 == 0) svc->hello();
}

// Changes no widget itself. After the relay has agreed, hello is called and the window follows
// through the changed signal; a refusal ends with the box and without that call.
void RemoteDialog::_unpair()
{
    if (!prompts::question(
            this, UNPAIR_TITLE, QStringLiteral("לנתק את העמדה מהאפליקציה? עבודות שממתינות יבוטלו.")))
        return;
    try {
        svc->relay()->unpair();
    } catch (const RelayError& error) {
        prompts::warning(this, UNPAIR_TITLE, error.message());
        return;
    }
    svc->hello();
}

// Gives the project files to offer, in the order of their sources, and the keys of the published
// ones. The keys are compared instead of the paths, so two spellings with one key count as the
// same file.
std::pair<QStringList, QSet<QString>> RemoteDialog::_candidates() const
{
    QStringList published;
    QStringList extra;
    {
        // Only the paths are copied under the lock; the slower folder and file checks below run
        // without it.
        std::lock_guard hold(svc->cfg()->lock);
        const Json& data = svc->cfg()->data;
        // On a const Json the bracket operator needs a key that exists, so contains is asked
        // first. A member of the wrong type is passed over like a missing one, and so are entries
        // that are not text.
        if (data.contains("projects") && data["projects"].is_object())
            for (const auto& [pid, path] : data["projects"].items())
                if (path.is_string()) published << QString::fromStdString(path.get<std::string>());
        if (data.contains("extra") && data["extra"].is_array())
            for (const Json& path : data["extra"])
                if (path.is_string()) extra << QString::fromStdString(path.get<std::string>());
    }
    QStringList folder_files;
    // Projects saved in the former default folder stay on offer.
    for (const QString& folder : { default_projects_dir(), former_projects_dir() }) {
        // A folder that does not exist on this computer adds nothing.
        if (!QFileInfo(folder).isDir()) continue;
        QStringList names
            = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        std::sort(names.begin(), names.end()); // plain character-code order: capitals first
        for (const QString& name : names)
            if (name.endsWith(QStringLiteral(".tvlx"), Qt::CaseInsensitive))
                folder_files << QDir(folder).filePath(name);
    }

    QStringList candidates;
    QSet<QString> taken;
    // The order decides both the place in the list and which spelling stays: a file that is
    // published and also recent appears once, in its published place and with its published path.
    for (const QStringList& source : { published, main->recent(), folder_files, extra }) {
        for (const QString& path : source) {
            const QString key = path_key(path);
            // Files that are gone from the disk are left out, whichever source named them.
            if (taken.contains(key) || !QFileInfo::exists(path)) continue;
            taken.insert(key);
            candidates << path;
        }
    }
    // Holds the missing published files too; that has no effect on the list, since the keys are
    // looked up only for paths on offer.
    QSet<QString> published_keys;
    for (const QString& path : published)
        published_keys.insert(path_key(path));
    return { candidates, published_keys };
}

// Takes the configuration's lock twice, once inside _candidates and once for the publishing time,
// so it must be called without holding it.
void RemoteDialog::_fill_projects()
{
    list->clear();
    const auto [candidates, published_keys] = _candidates();
    for (const QString& path : candidates) {
        // For C:/work/labels.tvlx the folder is C:/work and the row reads labels, then the folder.
        // A path without a slash gets an empty folder.
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const QString folder = slash >= 0 ? path.left(slash) : QString();
        // The folder is isolated left to right, or its leading "/" would stand at its right end.
        auto* item = new QListWidgetItem(QFileInfo(path).completeBaseName() + QStringLiteral("    ·    ")
                + QChar(0x2066) + folder + QChar(0x2069),
            list);
        // The row's text is for the eye only; _checked and _add_project read the full path from
        // here.
        item->setData(Qt::UserRole, path);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(published_keys.contains(path_key(path)) ? Qt::Checked : Qt::Unchecked);
    }
    QString published;
    {
        std::lock_guard hold(svc->cfg()->lock);
        published = config_text_member(svc->cfg()->data, "published");
    }
    // The saved time has a T between day and hour, shown as a space. The replacement works on a
    // copy because replace changes the string it is called on.
    pub_info->setText(published.isEmpty() ? QStringLiteral("עדיין לא פורסם")
                                          : QStringLiteral("פורסם לאחרונה: ")
                + QString(published).replace(QLatin1Char('T'), QLatin1Char(' ')));
}

// Remembers the chosen file in the configuration and ticks its row; the app hears of it only when
// _publish is pressed. A cancelled file choice returns an empty path and changes nothing.
void RemoteDialog::_add_project()
{
    const QString path = prompts::open_file_name(
        this, QStringLiteral("פרויקט"), default_projects_dir(), QStringLiteral("פרויקט אורבנטה (*.tvlx)"));
    if (path.isEmpty()) return;
    try {
        // Held through the search, the insertion and the saving, so no other holder of the lock
        // sees the list half changed. It is released at the end of the try block, before
        // _fill_projects takes it again.
        std::lock_guard hold(svc->cfg()->lock);
        Json& data = svc->cfg()->data;
        // A missing member, or one of another type, starts over as an empty list, because
        // push_back below needs an array.
        if (!data.contains("extra") || !data["extra"].is_array()) data["extra"] = Json::array();
        const std::string text = path.toStdString();
        bool known = false;
        for (const Json& entry : data["extra"])
            known = known || entry == text;
        // A path already listed with exactly the same text is not added again; the configuration
        // is saved in either case.
        if (!known) data["extra"].push_back(text);
        save_config(*svc->cfg());
    } catch (...) {
        report_current_exception(QStringLiteral("station project list"));
    }
    // Also runs after a failed save: the entry is in the configuration's memory by then, so the
    // file can still be offered.
    _fill_projects();
    // _fill_projects ticks only published projects, so the newly chosen one is ticked here.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == path) list->item(i)->setCheckState(Qt::Checked);
}

// Returns the full paths in the order of the list, and an empty list when nothing is ticked.
QStringList RemoteDialog::_checked() const
{
    QStringList paths;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) paths << list->item(i)->data(Qt::UserRole).toString();
    return paths;
}

// Sends the whole ticked selection at once. An empty selection is a valid request that clears the
// app's list, so it needs a confirmation first.
void RemoteDialog::_publish()
{
    const QStringList paths = _checked();
    if (paths.isEmpty()
        && !prompts::question(
            this, PUBLISH_TITLE, QStringLiteral("לא סומן אף פרויקט. לרוקן את הרשימה באפליקציה?")))
        return;
    // Each way out below restores the cursor before a box or report can appear, so the waiting
    // cursor does not stay over the window.
    setCursor(Qt::WaitCursor);
    std::pair<Json, QStringList> result;
    try {
        result = svc->publish(paths);
    } catch (const RelayError& error) {
        unsetCursor();
        prompts::warning(this, PUBLISH_TITLE, error.message());
        return;
    } catch (...) {
        unsetCursor();
        report_current_exception(QStringLiteral("station publish"));
        return;
    }
    unsetCursor();
    // Done before the message, so the ticks and the time of the last publishing are read anew from
    // the configuration while the user reads the result.
    _fill_projects();
    const auto& [answer, problems] = result;
    // A count the answer does not carry shows as 0 and does not turn the publishing into a
    // failure.
    const QString message = QStringLiteral("פורסמו ") + QString::number(count_member(answer, "projects"))
        + QStringLiteral(" פרויקטים ו-")
        + QString::fromStdString(grouped_count(count_member(answer, "products")))
        + QStringLiteral(" מוצרים לחיפוש.");
    // Problems do not undo the publishing: the box gives the counts first and then one bulleted
    // line for each problem. Without problems the message needs no click and leaves the status bar
    // after six seconds.
    if (!problems.isEmpty()) {
        QStringList lines;
        for (const QString& problem : problems)
            lines << QStringLiteral("• ") + problem;
        prompts::warning(this, QStringLiteral("פורסם - עם הערות"),
            message + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
    } else {
        main->status_bar()->showMessage(QStringLiteral("✓ ") + message, 6000);
    }
}

void RemoteDialog::_accept_toggled(bool on)
{
    try {
        svc->set_accepting(on);
    } catch (...) {
        // The service kept its old value; the box shows it again.
        const QSignalBlocker quiet(accept_cb);
        // The signals are blocked because setChecked would otherwise emit toggled, which leads
        // back into this method and asks the service a second time.
        accept_cb->setChecked(svc->accepting());
        report_current_exception(QStringLiteral("station acceptance"));
    }
}

} // namespace orvanta
