// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef QUORVEL_TIMER_H
#define QUORVEL_TIMER_H

#include <QBasicTimer>
#include <QObject>

// A timer whose interval alone says whether it runs: 0 is stopped. A tick
// whose handler is still running (say, waiting inside a countdown) is never
// delivered again on top of itself.
class Timer : public QObject
{
    Q_OBJECT

public:
    explicit Timer(QObject *parent = nullptr);

    void setInterval(int ms);
    int interval() const { return m_interval; }
    bool isRunning() const { return m_timer.isActive(); }
    bool isTicking() const { return m_inTick; }
    int timerId() const { return m_timer.timerId(); }

signals:
    void tick();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_timer;
    int m_interval = 0;
    bool m_inTick = false;
};

#endif
