#pragma once
// The strip of numbered steps across the top of a multi-page dialog, first step rightmost.
#include <QStringList>
#include <QWidget>

namespace orvanta {

class StepHeader : public QWidget {
    Q_OBJECT
public:
    explicit StepHeader(const QStringList& steps);

    // Makes step i current (the steps before it finished) and repaints; any number is taken.
    void set(int i);

    const QStringList steps;
    int current = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvanta
