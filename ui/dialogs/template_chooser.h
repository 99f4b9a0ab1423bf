#pragma once
// The model behind the label size page and the format gallery of the new-template dialogs: the
// working template that the size page edits, the chosen starting format and the fields the
// automatic layout offers. It renders the gallery only when something changed since it last did.
#include "core/dialogs/format_choice.h"
#include "core/model/model.h"

#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

namespace orvanta {

class FormatPage;
class LabelSetupPage;

class TemplateChooser {
public:
    explicit TemplateChooser(std::vector<FieldDef> fields = {}, bool has_data = false);
    // Deletes the pages that no dialog adopted.
    ~TemplateChooser();
    TemplateChooser(const TemplateChooser&) = delete;
    TemplateChooser& operator=(const TemplateChooser&) = delete;

    std::vector<FormatEntry> format_list() const;
    std::unique_ptr<Project> _temp_project(const Samples& samples) const;
    // A template of format `key` at the working size; see make_format.
    MadeFormat make(const QString& key, Project* project = nullptr, const QStringList& headers = {}) const;
    QPixmap thumb(const Template& t, const Project& p) const;
    // The template of the chosen format for project, named after the size page (or its size) and
    // made unique in the project. Not added to the project.
    TemplatePtr build(Project& project, const QStringList& headers = {}) const;

    void set_context(std::vector<FieldDef> fields, bool has_data);
    void size_changed();
    // Rebuilds the gallery when something changed since the last rebuild.
    void show_formats();

    std::vector<FieldDef> ctx_fields;
    bool has_data = false;
    QString key;
    // The working template: the size page writes into it, the stock diagram paints it.
    std::shared_ptr<Template> t;
    bool _dirty = true;
    QPointer<LabelSetupPage> setup;
    QPointer<FormatPage> formats;
};

} // namespace orvanta
