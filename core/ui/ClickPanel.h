#pragma once
#include <QLabel>

// A panel with a caption that acts on a mouse click, as the menu's group
// panels do.
class TClickPanel : public QLabel {
    Q_OBJECT
public:
    explicit TClickPanel(const QString &caption, QWidget *parent = nullptr) : QLabel(caption, parent)
    {
        setAlignment(Qt::AlignCenter);
        setAutoFillBackground(true);
        setCursor(Qt::PointingHandCursor);
    }
    void click() { emit clicked(); }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *) override { emit clicked(); }
};
