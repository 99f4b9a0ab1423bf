// The body of a multi-selection: duplicate and delete, six alignments, even spacing and one text
// size for a selection of texts. The window's operations act on the canvas selection, which the
// window keeps equal to the elements shown here.
#include "ui/mainwindow/window_api.h"
#include "ui/panels/properties_panel.h"
#include "ui/theme/theme.h"
#include "ui/widgets/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <array>

namespace orvanta {

namespace {

    // Button text and the side passed to align_selected; index i stands at row i / 3, column i % 3.
    constexpr std::array<std::pair<const char*, const char*>, 6> ALIGNMENTS { {
        { "לימין", "right" },
        { "למרכז", "hcenter" },
        { "לשמאל", "left" },
        { "למעלה", "top" },
        { "לאמצע", "vcenter" },
        { "למטה", "bottom" },
    } };

} // namespace

void PropertiesPanel::_multi_props(const std::vector<ElementPtr>& shown)
{
    QHBoxLayout* header = _header("copy", QString::number(shown.size()) + QStringLiteral(" אלמנטים נבחרו"));
    header->addWidget(tool("copy", QStringLiteral("שכפל"), [this] { main->duplicate_selected(); }));
    header->addWidget(tool("trash", QStringLiteral("מחק"), [this] { main->delete_selected(); }, {}, false, theme::DANGER));

    _section(QStringLiteral("יישור"));
    auto* align = _grid();
    for (size_t i = 0; i < ALIGNMENTS.size(); ++i) {
        auto* button = new QPushButton(QString::fromUtf8(ALIGNMENTS[i].first));
        const QString how = QString::fromLatin1(ALIGNMENTS[i].second);
        connect(button, &QPushButton::clicked, this, [this, how] { main->align_selected(how); });
        align->addWidget(button, int(i / 3), int(i % 3));
    }

    _section(QStringLiteral("פיזור"));
    auto* spread = _grid();
    auto* across = new QPushButton(QStringLiteral("רווח אופקי שווה"));
    connect(across, &QPushButton::clicked, this, [this] { main->distribute("h"); });
    auto* down = new QPushButton(QStringLiteral("רווח אנכי שווה"));
    connect(down, &QPushButton::clicked, this, [this] { main->distribute("v"); });
    spread->addWidget(across, 0, 0);
    spread->addWidget(down, 0, 1);

    const bool all_texts = std::all_of(
        shown.begin(), shown.end(), [](const ElementPtr& el) { return el->type == QLatin1String("text"); });
    if (!all_texts) return;
    _section(QStringLiteral("טקסט"));
    auto* size = new QSpinBox;
    size->setRange(4, 200);
    size->setSuffix(QStringLiteral(" pt"));
    size->setKeyboardTracking(false);
    size->setValue(shown_points(shown.front()->size, 4, 200));
    connect(size, &QSpinBox::valueChanged, this, [this](int v) { _set("size", double(v)); });
    _row(QStringLiteral("גודל לכולם"), size);
}

} // namespace orvanta
