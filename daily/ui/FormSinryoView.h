#pragma once
#include "daily/SinryoPicker.h"

#include <QWidget>

#include <array>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TSinryoViewHost;

// The item picker (行為選択): the list from which the item grid takes what
// it puts on a row. Shown over the upper part of treatment entry while the
// name cell is edited; hidden, not freed, when closed.
class TfrmSinryoView : public QWidget {
    Q_OBJECT
public:
    // host may be null (the picker then only lists).
    explicit TfrmSinryoView(TSinryoViewHost *host, QWidget *parent = nullptr);
    ~TfrmSinryoView() override;

    TSinryoPicker &Picker() { return m_picker; }
    const TSinryoPicker &Picker() const { return m_picker; }
    TSinryoViewHost *Host() const { return m_host; }

    // Shows the picker and resets the choice; HidePicker hides it.
    void ShowPicker();
    void HidePicker();

    // The search of the current mode over the search field's text.
    void EditSearchChange();
    // Puts text into the search field without a change event, then searches
    // once (the item grid's name editor changed).
    void SearchFor(const QString &text);
    // The item grid's name cell follows its row's group.
    void SetGroupFilter(int group);

    void btnTandokuClick(int mode);
    void GroupButtonClick(int index);
    void btnOkClick();
    void btnCancelClick();
    void Choose(const QString &id);

    // "-1" while shown and nothing chosen, empty after a cancel, else the ID.
    QString ChosenID() const { return m_chosenID; }
    bool HasChoice() const;
    // The list entry of the current row (null for an empty list).
    const TPickerRow *CurrentItem() const;
    int CurrentEntry() const;

    // Components, reachable by the item grid and tests.
    QPushButton *btnTandoku;
    QPushButton *btnSetKensa;
    QPushButton *btnYakusoku;
    std::array<QPushButton *, 11> btnSinryo{};
    QLineEdit *EditSearch;
    QTableWidget *GridYakuzai;
    QPushButton *btnOk;
    QPushButton *btnCancel;

signals:
    // One search ran.
    void Searched();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillList();
    void ShowPressedGroup(int group);
    void UpdateColors();
    TPickerContext Context() const;

    TSinryoViewHost *m_host;
    TSinryoPicker m_picker;
    QButtonGroup *m_modeGroup;
    QString m_chosenID = QStringLiteral("-1");
    bool m_creating = true;
    bool m_localNameTyped = false;
};

// The program's picker; set while it exists.
extern TfrmSinryoView *frmSinryoView;
