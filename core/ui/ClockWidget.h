#pragma once
#include <QWidget>

// The analogue clock of the main menu: red hands, aqua hour dots; ticks by itself.
class TClockWidget : public QWidget {
    Q_OBJECT
public:
    explicit TClockWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};
