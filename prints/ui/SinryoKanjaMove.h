#pragma once
#include "prints/PreviewSinryoOwner.h"

#include <QDialog>

class QFrame;
class QLineEdit;
class QListWidget;
class QPushButton;

// The patient jump of the treatment preview: a reading prefix is searched
// among the report's own patients. One match returns it at once, several
// are listed to choose from, none leaves the dialog as it is; Esc returns
// -1. Result: the chosen patient id, or -1.
class TfrmSinryoKanjaMove : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSinryoKanjaMove(const QList<TPreviewSinryoCandidate> &candidates, QWidget *owner = nullptr);
    ~TfrmSinryoKanjaMove() override;

    // Shows the dialog modally; the chosen id or -1.
    static int Execute(const QList<TPreviewSinryoCandidate> &candidates, QWidget *owner = nullptr);

    QLineEdit *edtFurigana;
    QPushButton *btnSearch;
    QPushButton *btnCancel;
    QFrame *pnlList;
    QListWidget *lstKanja;
    QPushButton *btnOk;

    int Result = -1;

    void btnSearchClick();
    void btnOkClick();
    void btnCancelClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QList<TPreviewSinryoCandidate> m_candidates;
    QList<TPreviewSinryoCandidate> m_listed;
};

extern TfrmSinryoKanjaMove *frmSinryoKanjaMove;
