#include "server/runtime/frmSplash.h"

#include "server/runtime/Service.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

frmSplash::frmSplash(std::function<void(frmSplash &)> sequence, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_sequence(std::move(sequence)),
      m_lblProgressDisplay(new QLabel(this)), m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(8205 / 15, 4875 / 15);
    m_lblProgressDisplay->setGeometry(5025 / 15, 1140 / 15, 3120 / 15, 195 / 15 + 2);
    m_lblProgressDisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblProgressDisplay->setAttribute(Qt::WA_TranslucentBackground);
    QFont font(QStringLiteral("Microsoft Sans Serif"));
    font.setPointSizeF(8.25);
    m_lblProgressDisplay->setFont(font);
    m_lblProgressDisplay->setText(QStringLiteral("ORVANTE Notification Server is starting up..."));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_cursorSet = true;
    m_timer->setSingleShot(true);
    m_timer->setInterval(splashDelayMs());
    connect(m_timer, &QTimer::timeout, this, &frmSplash::onSplashTimer);
    m_timer->start();
}

int frmSplash::splashDelayMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("QOVA_SPLASH_MS", &ok);
    return ok && ms >= 0 && ms < SplashDelayMs ? ms : SplashDelayMs;
}

frmSplash::~frmSplash()
{
    if (m_cursorSet)
        QApplication::restoreOverrideCursor();
}

void frmSplash::setProgress(const QString &text)
{
    m_lblProgressDisplay->setText(text);
    m_lblProgressDisplay->repaint();
}

QString frmSplash::progress() const
{
    return m_lblProgressDisplay->text();
}

void frmSplash::paintEvent(QPaintEvent *)
{
    // The product's own picture: a plain gradient with its name.
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, QColor(0x12, 0x3a, 0x6b));
    g.setColorAt(1, QColor(0x4a, 0x8f, 0xc9));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    QFont title = font();
    title.setPointSize(20);
    title.setBold(true);
    p.setFont(title);
    p.drawText(rect().adjusted(24, 0, -24, -rect().height() / 3), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("ORVANTE Notification Server"));
}

void frmSplash::onSplashTimer()
{
    try {
        m_timer->stop();
        if (m_sequence)
            m_sequence(*this);
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured while starting server"), false);
    }
    close();
}
