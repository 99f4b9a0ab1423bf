#pragma once
// The frame that the templates and fields panels share: the "Panel" look, one column with the
// panels' margins, and a header row with the title at its start.
#include <QString>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace orvanta {

struct PanelFrame {
    // The panel's column: the header first, then whatever the caller adds.
    QVBoxLayout* column;
    // The title and a stretch; the caller appends its tool buttons, which end up at the far end.
    QHBoxLayout* header;
};

// Gives `panel` the frame; the panel keeps ownership of every layout made here.
PanelFrame panel_frame(QWidget* panel, const QString& title_text);

} // namespace orvanta
