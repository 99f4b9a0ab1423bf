#include "ui/panels/panel_frame.h"

#include "ui/widgets/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace orvanta {

PanelFrame panel_frame(QWidget* panel, const QString& title_text)
{
    panel->setObjectName("Panel");
    // The style sheet paints the panel's background and border only with this attribute.
    panel->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(10, 10, 10, 8);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->addWidget(title(title_text));
    header->addStretch(1);
    column->addLayout(header);
    return { column, header };
}

} // namespace orvanta
