// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark's yardstick: the game's visible work done the obvious Qt
// way. Nine stacked picture labels are shown one per 101 ms by a plain
// QTimer, then hidden, and a red box counts the runs; A starts a run.
//   naivepeer

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <array>

namespace {

class Peer : public QWidget
{
public:
    Peer()
    {
        setWindowTitle(QStringLiteral("naivepeer"));
        resize(851, 733);
        for (int n = 0; n < 9; ++n) {
            m_frames[n] = new QLabel(this);
            m_frames[n]->setPixmap(QPixmap(QStringLiteral(":/assets/frames/frame%1.jpg").arg(n + 1)));
            m_frames[n]->setGeometry(128, 408, 160, 120);
            m_frames[n]->hide();
        }
        m_count = new QLineEdit(this);
        m_count->setGeometry(504, 312, 97, 41);
        QPalette palette = m_count->palette();
        palette.setColor(QPalette::Text, Qt::red);
        m_count->setPalette(palette);
        m_count->setFocusPolicy(Qt::NoFocus);
        m_timer.setInterval(101);
        connect(&m_timer, &QTimer::timeout, this, &Peer::step);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_A && !m_timer.isActive()) {
            m_shown = 1;
            m_frames[0]->show();
            m_timer.start();
        }
    }

private:
    void step()
    {
        if (m_shown < 9) {
            m_frames[m_shown++]->show();
            return;
        }
        m_timer.stop();
        for (QLabel *frame : m_frames)
            frame->hide();
        m_count->setText(QString::number(++m_runs));
    }

    std::array<QLabel *, 9> m_frames{};
    QLineEdit *m_count = nullptr;
    QTimer m_timer;
    int m_shown = 0;
    int m_runs = 0;
};

}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Peer peer;
    peer.show();
    return app.exec();
}
