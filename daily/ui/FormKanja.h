#pragma once
#include "daily/KanjaRegister.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TClickPanel;
class TNumberCells;
class TfrmFunction;

// The patient register ("患者登録"): registers and edits the patients of
// T_患者 through its function keys. The record life cycle lives in
// TKanjaRegister; this window shows the record, forwards the user's edits
// and field exits to it and keeps the focus where the checks want it.
class TfrmKanja : public QWidget {
    Q_OBJECT
public:
    explicit TfrmKanja(QWidget *parent = nullptr);
    ~TfrmKanja() override;

    TKanjaRegister &Register() { return *m_reg; }

    // Captions of the function keys; an empty caption is a key without
    // function.
    static const std::array<QString, 12> KanjaFuncCaptions;
    // Runs function key 1..12 (as the bar and the keys do when enabled).
    void FuncOnClick(int key);
    bool FuncEnabled(int key) const;
    // A function key pressed: runs it when it has a caption and is enabled.
    void FormKeyDown(int key);

    // Option panels: the panel at position value (1-based) is highlighted,
    // every other one not; a value outside the group highlights none.
    static void HighlightOption(const QList<TClickPanel *> &group, int value);
    // Selects the first item whose text before ":" is the code; an item
    // without ":" stops the search; no match selects nothing.
    static void SelectComboByCode(QComboBox *list, int code);
    static int ComboIndexOfCode(const QStringList &items, int code);

    // Shows the current record (the display part of a record change).
    void ShowRecord();

    // Controls, named as the window's design names them.
    QLineEdit *edtCode = nullptr;
    QLineEdit *dbeSimei = nullptr;
    QLineEdit *dbeFurigana = nullptr;
    QPushButton *btnSerch = nullptr;
    QLineEdit *dbeUpDate = nullptr;
    QLabel *pnlMonitor = nullptr;
    QPlainTextEdit *dbeMemo = nullptr;
    QLabel *pnlMessage = nullptr;
    QWidget *PanelFunction = nullptr;
    QWidget *Panel1 = nullptr;
    QWidget *Panel2 = nullptr;
    QWidget *Panel3 = nullptr;
    QWidget *Panel4 = nullptr;

    QLineEdit *dbeSeibetu = nullptr;
    QList<TClickPanel *> SeibetuPanels;
    QComboBox *BirthDayComboBox = nullptr;
    QLineEdit *BirthDayMaskEdit = nullptr;
    QLabel *stNenrei = nullptr;
    QLineEdit *dbeHokenSyubetu = nullptr;
    QComboBox *cmbHokenSyubetu = nullptr;
    QLineEdit *dbeSyokumu = nullptr;
    QList<TClickPanel *> SyokumuPanels;
    QLineEdit *dbeTokki1 = nullptr;
    QComboBox *cmbTokki1 = nullptr;
    QLineEdit *dbeTokki2 = nullptr;
    QComboBox *cmbTokki2 = nullptr;

    QLineEdit *dbeHokenNo = nullptr;
    QLabel *stHokenSyubetu = nullptr;
    QLineEdit *dbeHokenKigo = nullptr;
    QLineEdit *dbeFutan = nullptr;
    QList<TClickPanel *> FutanPanels;
    QLineEdit *dbeGairai = nullptr;
    QLineEdit *dbeSinryoKubun = nullptr;
    QComboBox *cmbSinryoKubun = nullptr;
    QLineEdit *dbeAgeType = nullptr;
    QList<TClickPanel *> AgeTypePanels;

    TNumberCells *SFStringGridEx = nullptr;
    QLabel *stSichoSon = nullptr;
    QLineEdit *dbeSFutan = nullptr;
    TNumberCells *SJStringGridEx = nullptr;
    TNumberCells *KF1StringGridEx = nullptr;
    QLabel *stKohi1 = nullptr;
    QLineEdit *dbeKF1Futan = nullptr;
    TNumberCells *KJ1StringGridEx = nullptr;
    TNumberCells *KF2StringGridEx = nullptr;
    QLabel *stKohi2 = nullptr;
    QLineEdit *dbeKF2Futan = nullptr;
    TNumberCells *KJ2StringGridEx = nullptr;

    QLineEdit *dbeHojo = nullptr;
    QLineEdit *dbeHoken = nullptr;
    QList<TClickPanel *> SyokuinPanels;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Field;
    struct Cells;
    enum class ListKind { None, ReceiptType, Tokki, TreatmentClass };

    void FormCreate();
    void FormShow();
    QWidget *buildPanel1();
    QWidget *buildPanel2();
    QWidget *buildPanel3();
    QWidget *buildPanel4();
    QLineEdit *addField(QLineEdit *edit, const QString &column, bool integer, int maxLength, int limit);
    QList<TClickPanel *> addOptions(QLineEdit *edit, const QStringList &captions);
    QComboBox *addList(QLineEdit *edit, ListKind kind);
    TNumberCells *addCells(int cellCount, const QString &column, QLabel *lawLabel);
    Field *fieldOf(QObject *o);
    void fieldEdited(Field &f);
    void fieldShown(Field &f);
    bool fieldLeft(Field &f);
    void listPicked(Field &f, int index);
    void cellsLeft(Cells &c);
    void ShowPayerLaw(TNumberCells *grid, QLabel *label);
    void ShowInsurerLaw(const QString &number);
    void ShowEraDate(const QVariant &stored);
    bool birthDateLeft();
    bool takeFocusedEntry();
    void showAge(const QDate &birth);
    void codeLeft();
    void syncFurigana();
    void nameLeft();
    void btnSerchClick();
    void updateState();
    void keepFocus(QWidget *w);
    // The focus came into the window from elsewhere (another window of the
    // menu or another program): a patient shown read-only is taken over
    // once the other program has let go of it. Inside the menu's window
    // area no activation event comes, so the focus is watched.
    void focusChanged(QWidget *old, QWidget *now);
    void setFuncEnabled(int key, bool on);

    std::unique_ptr<TKanjaRegister> m_reg;
    QList<Field *> m_fields;
    QList<Cells *> m_cells;
    std::array<bool, 13> m_funcEnabled{};
    QPointer<TfrmFunction> m_bar;
    QList<QPair<int, QString>> m_classes;
    bool m_showing = false; // the display is being filled: edits are not the user's
    QString m_refusal;      // why the focused entry was refused last ("" when it was taken)
    bool m_busy = false;    // a key or exit is being handled: focus changes are ours
    bool m_shown = false;
    bool m_birthRefused = false; // the mask was emptied after a refused birth date
    QMetaObject::Connection m_focusWatch;
};
