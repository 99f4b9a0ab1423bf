#pragma once
// Whether a word-wrapped note shows whole where it stands: each of its lines as the window drew it,
// against the same line drawn alone with nothing around it to cut it.
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <tuple>
#include <utility>
#include <vector>

namespace orvanta::testing {

struct NoteLine {
    QString text;
    int shown_first = -1; // the columns of the window's picture that hold the line's ink
    int shown_last = -1;
    int whole_width = 0; // the width of its ink drawn alone
    int shown_width() const { return shown_first < 0 ? 0 : shown_last - shown_first + 1; }
};

struct NoteLines {
    std::vector<NoteLine> lines;
    int text_height = 0; // the height the wrapped text needs
};

// The columns of `area` that hold any pixel unlike the white panel: the note is red or grey, too
// light for a dark-ink threshold.
inline std::pair<int, int> coloured_columns(const QImage& image, QRect area)
{
    area = area.intersected(image.rect());
    int first = -1, last = -1;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 235) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return { first, last };
}

// `shot` is a picture of a widget that holds `note` at `note_origin`; `text` is the note's text.
// The lines are those the note's width makes of the text in its font, right to left; each is looked
// for across the columns of `view` (the visible part around the note, without its frame), so ink
// drawn past the note's edges would count too.
inline NoteLines note_lines(
    const QImage& shot, QRect view, QPoint note_origin, const QLabel& note, const QString& text)
{
    NoteLines out;
    const QRect contents = note.contentsRect().translated(note_origin);
    QTextLayout layout(text, note.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(contents.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    out.text_height = qCeil(y);

    const QColor ink = note.palette().color(note.foregroundRole());
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        NoteLine seen;
        seen.text = text.mid(line.textStart(), line.textLength()).trimmed();
        const QRect band(view.left(), contents.top() + qRound(line.y()), view.width(), qFloor(line.height()));
        std::tie(seen.shown_first, seen.shown_last) = coloured_columns(shot, band);

        QImage alone(contents.width() * 2 + 100, band.height() * 2, QImage::Format_RGB32);
        alone.fill(Qt::white);
        QPainter painter(&alone);
        painter.setFont(note.font());
        painter.setPen(ink);
        painter.setLayoutDirection(Qt::RightToLeft);
        painter.drawText(QPointF(50, QFontMetrics(note.font()).ascent() + band.height() / 2), seen.text);
        painter.end();
        const auto [first, last] = coloured_columns(alone, alone.rect());
        seen.whole_width = first < 0 ? 0 : last - first + 1;
        out.lines.push_back(seen);
    }
    return out;
}

} // namespace orvanta::testing
