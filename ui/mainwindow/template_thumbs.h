#pragma once
// The thumbnails of the templates list, kept with what each was drawn from: the template with all
// its fields and elements and the drawn part of the context. A refill of the list after a switch,
// an undo or a rename then draws again only the templates whose thumbnail would come out different.
#include "core/model/model.h"
#include "ui/mainwindow/drawn_context.h"

#include <QIcon>
#include <QString>
#include <deque>
#include <map>
#include <memory>

namespace orvanta {

class TemplateThumbs {
public:
    // The thumbnail drawn before from these very inputs, or a null icon.
    QIcon find(const Template& t, const Context& ctx) const;
    // Keeps the thumbnail of t drawn with ctx; one drawn with field names is never kept.
    void store(const Template& t, const Context& ctx, const QIcon& icon);
    void clear();

private:
    struct Drawn {
        std::shared_ptr<const Template> drawn; // a copy: the template goes on changing
        DrawnContext with;
        QIcon icon;
    };
    // A few states a template: an undo goes back to one shown a moment ago.
    static constexpr size_t KEPT_PER_TEMPLATE = 4;
    std::map<QString, std::deque<Drawn>> by_template_;
};

} // namespace orvanta
