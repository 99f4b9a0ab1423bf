#pragma once
// A main window in a temporary home (so the default projects folder and the settings are the
// test's own), with every message box, question and file dialog answered by the test.
#include "core/model/model.h"
#include "core/render/render.h"
#include "tests/support/temp_environment.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/refresh_scheduler.h"
#include "ui/widgets/prompts.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

namespace orvanta::testing {

class WindowTest : public ::testing::Test {
protected:
    WindowTest()
        : warnings_(
            [this](const prompts::Warning& w) { warnings.push_back(w.title + QLatin1Char('|') + w.text); })
        , information_(
              [this](const prompts::Warning& w) { infos.push_back(w.title + QLatin1Char('|') + w.text); })
        , choices_([this](const prompts::Choice& q) {
            questions.push_back(q.title + QLatin1Char('|') + q.text);
            if (answers.empty()) return prompts::Answer::Cancel;
            const prompts::Answer a = answers.front();
            answers.pop_front();
            return a;
        })
        , open_files_([this](const prompts::FileRequest& r) { return answer_file(r, false); })
        , save_files_([this](const prompts::FileRequest& r) { return answer_file(r, true); })
    {
        QSettings(QStringLiteral("Tarvel Nimbrel"), QStringLiteral("Mirelune")).clear();
        win = std::make_unique<MainWindow>();
        win->renderer = [this](const Template& t, const Project* p, Context& ctx) {
            ++renders;
            return render_template(t, p, ctx);
        };
    }

    // A project file in the temporary home with `n_templates` empty templates.
    QString write_project(const QString& name, int n_templates = 1, const QString& folder = QString())
    {
        Project p;
        p.name = name;
        for (int i = 0; i < n_templates; ++i) {
            auto t = std::make_shared<Template>();
            t->name = QStringLiteral("תבנית %1").arg(i + 1);
            p.templates.push_back(t);
        }
        const QString dir = folder.isEmpty() ? home.path() : folder;
        QDir().mkpath(dir);
        const QString path = QDir(dir).filePath(name + FILE_EXT);
        p.save(path);
        return path;
    }

    // One file dialog as the test saw it.
    struct FileAsked {
        QString title;
        QString dir;
        QString filter;
        bool save;
    };

    QString answer_file(const prompts::FileRequest& r, bool save)
    {
        file_requests.push_back({ r.title, r.dir, r.filter, save });
        if (file_answers.empty()) return QString();
        const QString a = file_answers.front();
        file_answers.pop_front();
        return a;
    }

    // Lets the pending refresh run now, as its timer would.
    void settle() { win->_refresh_timer->fire_now(); }

    TempHome home;
    QStringList warnings;
    QStringList infos;
    QStringList questions;
    std::deque<prompts::Answer> answers;
    std::vector<FileAsked> file_requests;
    std::deque<QString> file_answers;
    int renders = 0;
    std::unique_ptr<MainWindow> win;

private:
    prompts::ScopedWarnings warnings_;
    prompts::ScopedInformation information_;
    prompts::ScopedChoices choices_;
    prompts::ScopedOpenFiles open_files_;
    prompts::ScopedSaveFiles save_files_;
};

} // namespace orvanta::testing
