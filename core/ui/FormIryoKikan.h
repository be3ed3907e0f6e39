#pragma once
#include <QWidget>

#include <array>

class QLineEdit;
class QPushButton;

// The clinic's own record. Closing the window writes it (there is no
// cancel) and puts the new name on the main menu.
class TfrmIryoKikan : public QWidget {
    Q_OBJECT
public:
    explicit TfrmIryoKikan(QWidget *parent = nullptr);
    ~TfrmIryoKikan() override;

    // Opens the window as a child of the main menu, centred on the desktop.
    static TfrmIryoKikan *Open(QWidget *owner);

    // The nine fields in the order of the record.
    std::array<QLineEdit *, 9> Fields{};
    QPushButton *btnClose = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool m_saved = false;
};

extern TfrmIryoKikan *frmIryoKikan;
