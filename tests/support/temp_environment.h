#pragma once

// Points HOME (and optionally ProgramData) at a fresh temporary folder for the life of a test, so
// that no test writes into the developer's real home, and puts the old values back afterwards.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace orvanta::testing {

class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value)
        : name_(name)
    {
        if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
        set(value);
    }
    ~ScopedEnv() { set(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }
    const char* name_;
    std::optional<QByteArray> old_;
};

// The whole content of a file; empty when it cannot be read.
inline QByteArray read_all(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A temporary home folder with ProgramData unset, and the desktop's folders (XDG_CONFIG_HOME)
// taken from that home, so that nothing lands in the developer's documents.
class TempHome {
public:
    TempHome()
        : home_env_("HOME", QFile::encodeName(path()))
        , program_data_env_("ProgramData", std::nullopt)
        , config_home_env_("XDG_CONFIG_HOME", std::nullopt)
    {
    }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return QDir(path()).filePath(name); }

private:
    QTemporaryDir dir_;
    ScopedEnv home_env_;
    ScopedEnv program_data_env_;
    ScopedEnv config_home_env_;
};

} // namespace orvanta::testing
