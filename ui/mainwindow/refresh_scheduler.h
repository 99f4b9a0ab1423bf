#pragma once
// The debounce in front of the preview refresh: every request restarts one single-shot wait, so a
// burst of edits renders once, the wait after the last of them.
#include <QObject>
#include <functional>

class QTimer;

namespace orvanta {

class RefreshScheduler : public QObject {
    Q_OBJECT

public:
    RefreshScheduler(int delay_ms, std::function<void()> run, QObject* parent);

    // (Re)starts the wait.
    void schedule();
    bool pending() const;
    int delay_ms() const;
    // Ends a pending wait now, as its timeout would: the seam through which tests let time pass.
    // Nothing runs when no wait is pending.
    void fire_now();

private:
    QTimer* timer_;
    std::function<void()> run_;
};

} // namespace orvanta
