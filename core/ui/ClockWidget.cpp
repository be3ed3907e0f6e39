/*
 * Draws an analogue clock that a one-second timer repaints, reading the time from Clock at each
 * paint, so the hands follow it without other calls.
 */
#include "core/ui/ClockWidget.h"
#include "core/Clock.h"

#include <QPainter>
#include <QTimer>

TClockWidget::TClockWidget(QWidget *parent) : QWidget(parent)
{
    auto *t = new QTimer(this);
    connect(t, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    t->start(1000);
}

void TClockWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    // All drawing uses a 200-unit square centred on the widget and scaled to its shorter side, so
    // the dial stays round in any widget shape.
    p.scale(side / 200.0, side / 200.0);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::cyan);
    for (int i = 0; i < 12; ++i) {
        p.drawEllipse(QPointF(0, -88), 4, 4);
        p.rotate(30);
    }
    const QTime t = Clock::now().time();
    auto hand = [&p](double degrees, double length, double width) {
        p.save();
        p.rotate(degrees);
        p.setPen(QPen(Qt::red, width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, 8), QPointF(0, -length));
        p.restore();
    };
    // The hour hand moves between the hours as well: at 3:30 it points at 30 × (3 + 30/60) = 105
    // degrees.
    hand(30.0 * (t.hour() % 12 + t.minute() / 60.0), 50, 7);
    hand(6.0 * (t.minute() + t.second() / 60.0), 75, 4);
    hand(6.0 * t.second(), 82, 1.5);
}
