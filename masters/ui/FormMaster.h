#pragma once
#include "masters/MasterList.h"

#include <QWidget>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QTableWidget;

// One list of the master window: the grid of a TMasterList.
class TfrmMasterList : public QWidget {
    Q_OBJECT
public:
    TfrmMasterList(int kind, QWidget *parent = nullptr);

    // Reads the list of kind again and makes the row of id current (-1:
    // none).
    void ShowList(int kind, qint64 id);
    const TMasterList &List() const { return m_list; }
    // The rows selected: first and last, -1 when none.
    int SelectionTop() const;
    int SelectionBottom() const;

    QTableWidget *GridList = nullptr;

signals:
    // Double click or Enter on a row.
    void editRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TMasterList m_list;
};

// The points/drug master window ("点数マスタ"): six tabs of lists, search,
// new, edit and delete.
class TfrmMaster : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMaster(QWidget *parent = nullptr);

    // The kind of the tab that is down; 0 when none.
    int GetMasterKind() const;
    // The list in front.
    TfrmMasterList *ActiveList() const;
    // Shows the list of a kind and reloads it on id (-1: no row).
    void ShowList(int kind, qint64 id);
    // The row of the search's next match becomes current; a beep and row 1
    // when nothing matches.
    void btnSearchClick();
    void btnNewClick();
    void btnEditClick();
    // Asks and deletes the selected rows; true when the user confirmed.
    bool btnDeleteClick();

    QPushButton *btnNaifuku = nullptr;
    QPushButton *btnTonpuku = nullptr;
    QPushButton *btnGaiyo = nullptr;
    QPushButton *btnIji = nullptr;
    QPushButton *btnYakusoku = nullptr;
    QPushButton *btnSetKensa = nullptr;
    QLineEdit *EditSearch = nullptr;
    QPushButton *btnSearch = nullptr;
    QWidget *pnlList = nullptr;
    QPushButton *btnNew = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnClose = nullptr;

    TfrmMasterList *frmMasterYakuzaiList = nullptr;
    TfrmMasterList *frmMasterYakusokuList = nullptr;
    TfrmMasterList *frmMasterSetKensaList = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPushButton *tabButton(int kind) const;
    void tabClick(int kind);

    QButtonGroup *m_tabs = nullptr;
    QStackedLayout *m_stack = nullptr;
    bool m_shown = false;
};
