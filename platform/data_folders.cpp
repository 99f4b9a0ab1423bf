#include "platform/data_folders.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <system_error>

namespace orvanta {

namespace {

std::filesystem::path to_path(const QString& folder)
{
    return std::filesystem::path(QFile::encodeName(folder).toStdString());
}

} // namespace

QString home_dir()
{
    return QDir::homePath();
}

QString data_dir()
{
    const QString folder = QDir(home_dir()).filePath(QStringLiteral(".tarvel-mirelune"));
    // An existing folder is success, so two threads creating it at once both succeed.
    // A file of that name in its place is an error the caller receives.
    const auto path = to_path(folder);
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error || !std::filesystem::is_directory(path)) {
        if (!error) error = std::make_error_code(std::errc::not_a_directory);
        throw std::filesystem::filesystem_error("cannot create the data folder", path, error);
    }
    return folder;
}

QString former_projects_dir()
{
    return QDir(home_dir()).filePath(QStringLiteral(".tarvel-mirelune/Projects"));
}

QString log_dir_target()
{
    // An empty ProgramData counts as unset: taken as set it would scatter the logs into
    // whatever folder the program happened to be started from.
    const QString program_data = qEnvironmentVariable("ProgramData");
    const QString base = program_data.isEmpty() ? home_dir() : program_data;
    return QDir(base).filePath(QStringLiteral("Tarvel Mirelune/logs"));
}

QString log_dir()
{
    const QString folder = log_dir_target();
    const auto path = to_path(folder);
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error || !std::filesystem::is_directory(path, error)) return home_dir();
    return folder;
}

} // namespace orvanta
