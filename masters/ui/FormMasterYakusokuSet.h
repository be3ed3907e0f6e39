#pragma once
#include "masters/MasterPreset.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QTableWidget;

// The drug picker of the preset editor ("薬剤一覧"): the items of one
// category; the rows selected are taken over on 選択.
class TfrmMasterYakusokuSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMasterYakusokuSet(QWidget *parent = nullptr);

    // Fills the category list and shows the first category.
    void Prepare();
    // Shows the items of the category at index.
    void LoadCategory(int index);
    // The selected items, top to bottom.
    QList<TPresetLine> SelectedLines() const;

    QComboBox *cmbIjiKubun = nullptr;
    QTableWidget *GridList = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<TIjiKubunItem> m_categories;
    QList<TPresetLine> m_items;
};
