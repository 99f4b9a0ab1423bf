#include "ui/dialogs/new_template_dialog.h"

#include "core/model/model.h"
#include "ui/dialogs/dialog_kit.h"
#include "ui/dialogs/format_page.h"
#include "ui/dialogs/label_setup_page.h"
#include "ui/dialogs/step_header.h"
#include "ui/dialogs/template_chooser.h"
#include "ui/widgets/screen_fit.h"
#include "ui/widgets/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvanta {

NewTemplateDialog::NewTemplateDialog(const Project& project, const QStringList&, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("תבנית חדשה"));
    keep_on_screen(*this, QSize(920, 640));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 18);
    layout->setSpacing(10);
    header = new StepHeader({ QStringLiteral("הגדרות מדבקה"), QStringLiteral("פורמט") });
    layout->addWidget(header);
    title = orvanta::title(QString(), QStringLiteral("H2"));
    layout->addWidget(title);
    chooser = std::make_unique<TemplateChooser>(project.fields, project.datasource.has_value());
    stack = new QStackedWidget;
    stack->addWidget(scrolling(chooser->setup));
    stack->addWidget(scrolling(chooser->formats));
    layout->addWidget(stack, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(_btn(QStringLiteral("ביטול"), false, [this] { reject(); }));
    buttons->addStretch(1);
    back = _btn(QStringLiteral("הקודם"), false, [this] { _go(0); });
    buttons->addWidget(back);
    next = _btn(QStringLiteral("הבא"), true, [this] { _next(); });
    buttons->addWidget(next);
    layout->addLayout(buttons);
    // Enter moves on, as "הבא" does, rather than pressing the first button it meets.
    make_main_action(*this, next);
    _go(0);
}

// The pages live in the stack; the chooser that they point to goes only after them.
NewTemplateDialog::~NewTemplateDialog()
{
    delete stack;
}

void NewTemplateDialog::_go(int i)
{
    if (i == 1) chooser->show_formats();
    stack->setCurrentIndex(i);
    header->set(i);
    if (i == 1) {
        // The gallery's cards have a fixed size: the dialog grows to show every row rather than squeeze
        // them. The gallery was rebuilt while hidden, so its new size has not reached the outer layout.
        stack->updateGeometry();
        layout()->invalidate();
        grow_minimum_on_screen(*this, layout()->totalMinimumSize());
    }
    back->setVisible(i > 0);
    title->setText(i == 0 ? QStringLiteral("גודל המדבקה ומבנה הגליל") : QStringLiteral("בחר פורמט התחלתי"));
    next->setText(i == 1 ? QStringLiteral("צור תבנית והמשך לעריכה") : QStringLiteral("הבא"));
    focus_first_field(*stack->currentWidget());
}

void NewTemplateDialog::_next()
{
    if (stack->currentIndex() == 0)
        _go(1);
    else
        accept();
}

} // namespace orvanta
