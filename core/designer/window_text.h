#pragma once
// The texts the main window writes from its state: titles, the unsaved-changes question, status
// notes. Kept apart from the window so each rule is checked without one.
#include <QString>
#include <optional>

namespace orvanta {

// Appended to the project's name while it has unsaved changes: a blank and a bullet.
inline const QString DIRTY_MARK = QStringLiteral(" •");

// "name •? — app" with the em dash between blanks.
QString project_window_title(const QString& project_name, bool dirty, const QString& app_name);
// "‹ name •?": the top bar's button back to the welcome page.
QString project_button_text(const QString& project_name, bool dirty);
// "app · sub": the title while the welcome page is shown.
QString welcome_window_title(const QString& app_name, const QString& app_sub);

// The question before unsaved changes are dropped: the name between double quotes.
QString discard_question_text(const QString& project_name);
// The box text of a failed open: a fixed line, a line break and the load error's own text.
QString open_failed_text(const QString& error_message);

// The status note after a table load the user asked to see: the error, or the count of rows.
QString load_note(const std::optional<QString>& data_error, long long n_records);
// The status note of a search that found nothing.
QString search_not_found_note(const QString& stripped_text);

// The second line of a recent project's row: its first template's size, "מ"מ", the template count.
QString preview_description(const QString& size_label, int n_templates);

// The question before calibration labels are printed: how many, in 5 rows, to which printer, and
// what to look for on them.
QString calibration_question(long long n_labels, const QString& printer);
// The note after a test print: printer, route, label count and, on stock of several columns, the
// rows that left the printer.
QString test_print_note(const QString& printer, const QString& route_name, int copies, int columns, long long rows);
// The question of printing from the table while no rows are loaded.
QString print_without_rows_question(const std::optional<QString>& data_error);

} // namespace orvanta
