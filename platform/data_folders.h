#pragma once

#include <QString>

namespace orvanta {

// The user's home folder as the environment gives it (HOME), so that tests can move it.
QString home_dir();

// The folder of the program's own small data files (stats.json, remote.json): ".tarvel-mirelune"
// in the home folder. Worked out and created again on every call, so a folder deleted while the
// program runs comes back. Throws std::filesystem::filesystem_error when it cannot be created;
// the caller decides what that means for its file.
QString data_dir();

// Where projects went by default before they went to the documents folder: "Projects" in the data
// folder. Projects there still open from the recent list and the station still offers them.
// Worked out only, never created.
QString former_projects_dir();

// Where the program's logs lie: "Tarvel Mirelune/logs" under ProgramData when that variable holds
// a folder, else under the home folder; the home folder itself when the folder cannot be created.
// Created with every missing parent. Never throws.
QString log_dir();

// The folder log_dir() aims at before it tries to create it.
QString log_dir_target();

} // namespace orvanta
