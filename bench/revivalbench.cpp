// SPDX-License-Identifier: GPL-3.0-or-later
// Plays a fixed script of revivals in the challenge window, once with the
// sleeping waits and once with busy-polling ones, and prints both side by side:
//   revivalbench
// Run it on an otherwise idle machine; it takes about half a minute.

#include "busyclock.h"
#include "challenge/form1.h"
#include "platform/rules/clock.h"
#include "platform/rules/systemclock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

double msSince(Steady::time_point since, Steady::time_point t)
{
    return std::chrono::duration<double, std::milli>(t - since).count();
}

// Counts the CPU time of all threads in the process, the typing helpers included.
double cpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

struct Summary
{
    double min = 0, median = 0, max = 0;
    // Takes a copy because it sorts. An even number of values gives the upper of the middle two:
    // for 1, 2, 3, 4 the median is element 2, which is 3. No values give zeros.
    static Summary of(std::vector<double> v)
    {
        if (v.empty())
            return {};
        std::sort(v.begin(), v.end());
        return {v.front(), v[v.size() / 2], v.back()};
    }
};

struct Figures
{
    // A fraction of one processor's time, printed times 100.
    double cpuShare = 0;
    Summary frameInterval, runLength, keyDelay;
    double stackPerLevel = 0;
    int deepest = 0;
    qint16 count = 0;
    int expectedCount = 0;
};

// Watches the frame slots and the window: when each frame appears, when a
// run ends, and when posted key presses reach the window.
class Probe : public QObject
{
public:
    // The form must have been shown already, as its window handle does not exist before that.
    // Filters run newest first, so this one, added after the one in Form1::showEvent, sees a press
    // before the run it starts.
    explicit Probe(Form1 *form)
        : m_form(form)
    {
        for (int n = 1; n <= 10; ++n) {
            FrameSlot *slot = form->slot(n);
            connect(slot, &FrameSlot::visibilityChanged, this, [this, slot](bool visible) { slotChanged(slot, visible); });
        }
        form->windowHandle()->installEventFilter(this); // runs before the window's own handler
    }

    // Gates only the frame and run timings; key delays and stack samples are taken regardless.
    bool recording = false;
    std::vector<double> frameIntervals, runLengths, keyDelays;
    std::vector<std::pair<int, quintptr>> stackAtDepth;
    // Written by a typing thread and taken by the window's thread, hence atomic; 0 means no stamp
    // is waiting.
    std::atomic<qint64> postedAtNs{0};
    Steady::time_point lastFrame, runStart;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto now = Steady::now();
        if (watched == m_form->windowHandle() && event->type() == QEvent::KeyPress) {
            const qint64 posted = postedAtNs.exchange(0);
            if (posted != 0) {
                const auto at = Steady::time_point(std::chrono::nanoseconds(posted));
                keyDelays.push_back(msSince(at, now));
            }
            // The address of a local stands for the current stack position. Nested presses reach
            // this point by the same path, so the difference between two of them is the stack one
            // nested run takes.
            int marker = 0;
            stackAtDepth.emplace_back(m_form->runDepth(), reinterpret_cast<quintptr>(&marker));
            // Lets the press go on to Form1's filter, which starts the run.
            return false;
        }
        return false;
    }

    void slotChanged(FrameSlot *slot, bool visible)
    {
        const auto now = Steady::now();
        if (!recording)
            return;
        // Slot 1 opens a run and slots 2 to 9 each close an interval, eight per run. The marker
        // I10 appearing is ignored; its hiding, when Form_KeyDown clears the slots, ends the run.
        if (visible && slot != m_form->I10) {
            if (slot == m_form->slot(1))
                runStart = now;
            else
                frameIntervals.push_back(msSince(lastFrame, now));
            lastFrame = now;
        } else if (!visible && slot == m_form->I10) {
            runLengths.push_back(msSince(runStart, now));
        }
    }

private:
    Form1 *m_form;
};

void post(QWindow *window, Probe *probe, Qt::Key key, bool repeat)
{
    // Stamped before posting, or the window's thread could handle the press before its time is
    // there. postEvent may be called from any thread and takes ownership of the event.
    probe->postedAtNs = Steady::now().time_since_epoch().count();
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier,
                                                      key == Qt::Key_A ? QStringLiteral("a") : QStringLiteral("b"),
                                                      repeat));
}

// sendEvent delivers directly and returns only after the handler has, so the whole run is over by
// then and the event can live on the stack.
void pressA(QWindow *window)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(window, &press);
}

Figures play(Clock *clock)
{
    // Declared before the form and so destroyed after it: the form lives entirely under this
    // clock.
    const Clock::Override use(*clock);
    Form1 form;
    form.show();
    // The form is shown and its events handled before the probe is built, which needs the window
    // handle.
    QCoreApplication::processEvents();
    QWindow *window = form.windowHandle();
    Probe probe(&form);
    Figures figures;

    const auto wall0 = Steady::now();
    const double cpu0 = cpuSeconds();

    // Single runs, with a stray key (not A) arriving every 37 ms during them.
    std::atomic<bool> stop = false;
    std::unique_ptr<QThread> typist(QThread::create([&] {
        while (!stop) {
            QThread::msleep(37);
            post(window, &probe, Qt::Key_B, false);
        }
    }));
    probe.recording = true;
    typist->start();
    for (int run = 0; run < 5; ++run)
        pressA(window);
    stop = true;
    // The thread uses locals of this function by reference, so it must have finished before they
    // go.
    typist->wait();
    probe.recording = false;
    figures.expectedCount += 5;

    // One press arriving in the middle of a run.
    std::unique_ptr<QThread> second(QThread::create([&] {
        QThread::msleep(350);
        post(window, &probe, Qt::Key_A, false);
    }));
    second->start();
    pressA(window);
    second->wait();
    // Both presses count: the wait inside the first run dispatches the posted one, whose run then
    // nests in it and finishes first.
    figures.expectedCount += 2;

    // A held key: eight repeats 33 ms apart.
    probe.stackAtDepth.clear();
    std::unique_ptr<QThread> held(QThread::create([&] {
        QThread::msleep(200);
        for (int k = 0; k < 8; ++k) {
            post(window, &probe, Qt::Key_A, true);
            QThread::msleep(33);
        }
    }));
    held->start();
    pressA(window);
    held->wait();
    // One direct press and eight repeats, which brings the script to 5 + 2 + 9 = 16. Form1 ignores
    // a press at MaxRunDepth, so the script has to stay below that.
    figures.expectedCount += 9;
    // Handles any repeat still queued after the outer run, so that it is counted before the
    // figures are read.
    QCoreApplication::processEvents();

    const double wallSeconds = msSince(wall0, Steady::now()) / 1000.0;
    figures.cpuShare = (cpuSeconds() - cpu0) / wallSeconds;
    figures.frameInterval = Summary::of(probe.frameIntervals);
    figures.runLength = Summary::of(probe.runLengths);
    figures.keyDelay = Summary::of(probe.keyDelays);
    std::vector<double> perLevel;
    for (size_t i = 1; i < probe.stackAtDepth.size(); ++i) {
        const auto [depthBefore, addressBefore] = probe.stackAtDepth[i - 1];
        const auto [depth, address] = probe.stackAtDepth[i];
        // Only neighbouring samples one level apart are compared. The stack grows downwards here,
        // so the outer address is the larger one.
        if (depth == depthBefore + 1)
            perLevel.push_back(double(addressBefore) - double(address));
        // The depth is sampled before the press raises it, so 1 is added for its own run: a press
        // arriving at depth 2 makes three.
        figures.deepest = std::max(figures.deepest, depth + 1);
    }
    figures.stackPerLevel = Summary::of(perLevel).median;
    figures.count = form.reviveCount();
    return figures;
}

void row(const char *what, const QString &a, const QString &b)
{
    std::printf("%-34s %-24s %s\n", what, qPrintable(a), qPrintable(b));
}

QString triple(const Summary &s)
{
    return QStringLiteral("%1 / %2 / %3").arg(s.min, 0, 'f', 1).arg(s.median, 0, 'f', 1).arg(s.max, 0, 'f', 1);
}

}

int main(int argc, char *argv[])
{
    // Set before QApplication, which reads it when constructed. A platform chosen by the caller is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    SystemClock sleeping;
    BusyClock busy;
    // Each play builds its own form, so both counts start from 0.
    const Figures y = play(&sleeping);
    const Figures b = play(&busy);

    row("", QStringLiteral("sleeping waits"), QStringLiteral("busy polling"));
    row("CPU time / wall time", QStringLiteral("%1 %").arg(100 * y.cpuShare, 0, 'f', 2),
        QStringLiteral("%1 %").arg(100 * b.cpuShare, 0, 'f', 2));
    row("frame interval ms (min/med/max)", triple(y.frameInterval), triple(b.frameInterval));
    row("run length ms (min/med/max)", triple(y.runLength), triple(b.runLength));
    row("key press to handler ms (med/max)",
        QStringLiteral("%1 / %2").arg(y.keyDelay.median, 0, 'f', 3).arg(y.keyDelay.max, 0, 'f', 3),
        QStringLiteral("%1 / %2").arg(b.keyDelay.median, 0, 'f', 3).arg(b.keyDelay.max, 0, 'f', 3));
    row("revivals counted / presses", QStringLiteral("%1 / %2").arg(y.count).arg(y.expectedCount),
        QStringLiteral("%1 / %2").arg(b.count).arg(b.expectedCount));
    row("deepest nesting", QString::number(y.deepest), QString::number(b.deepest));
    row("stack per nesting level (bytes)", QString::number(y.stackPerLevel, 'f', 0),
        QString::number(b.stackPerLevel, 'f', 0));
    // The lower bound keeps the ratio finite when the sleeping play used no measurable CPU time.
    // The stack figure is an estimate, the measured cost of one level times the cap.
    std::printf("CPU ratio busy/sleeping: %.0fx; stack at the nesting cap of %d: about %.0f KiB\n",
                b.cpuShare / std::max(y.cpuShare, 1e-9), Form1::MaxRunDepth,
                Form1::MaxRunDepth * y.stackPerLevel / 1024.0);
    // Succeeds only if both plays counted every press of the script; the timings do not affect the
    // status.
    return y.count == y.expectedCount && b.count == b.expectedCount ? 0 : 1;
}
