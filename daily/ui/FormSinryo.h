#pragma once
#include "daily/SinryoModel.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QVBoxLayout;
class TfrmSinryoSinryo;
class TSeikyuPanel;
class TSinryoModelGridHost;

// Treatment entry ("診療入力"): the patient, the calendar of treatment
// days, the patient header, the diseases, and the panes for the day's item
// grid and the billing panel, which plug in through SetItemPage and
// SetBillingPanel. The figures and the saves live in TSinryoModel.
class TfrmSinryo : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSinryo(QWidget *parent = nullptr);
    ~TfrmSinryo() override;

    // Opened from a preview: the month YYYYMM (-1 = this month) and the
    // patient; a patient number that has no row shows no patient.
    void ShowPatientMonth(int patientID, int yearMonth);

    TSinryoModel &Model() { return *m_model; }
    int CurrentYearMonth() const { return m_model->CurrentYearMonth(); }
    int CurrentDate() const { return m_model->CurrentDate(); }
    void SetFocusArea(int area);
    // The window became active (the focus came in from outside it): shows
    // again what another program changed of the shown patient-month.
    void FormActivate();

    // The function keys' handler, key 1..12.
    void FuncOnClick(int key);

    // What the item grid window (F4, F5, F7 to F11 and its editors) gives
    // treatment entry once it is plugged in; unset keys do nothing.
    struct ItemPageHooks {
        std::function<void()> ChangeRows, CopyDay, CopyRows, InsertItemRow, CutRows, PasteRows;
        std::function<void()> HideEditors, HidePicker, EndRowSelection, RemovePendingRow;
        std::function<void()> PageChanged; // the model's page was reloaded or recalculated
        std::function<void()> FocusGrid;
    };
    // Puts the item grid window into the item pane (F5 shows it).
    void SetItemPage(QWidget *page, const ItemPageHooks &hooks);
    // The day page's item grid window, docked in the item pane at creation
    // and shown by F5.
    TfrmSinryoSinryo *ItemPage() const { return m_sinryoSinryo; }

    // While the item picker is shown, what may not be used meanwhile is
    // disabled (calendar, patient number, diseases, zoom, F1-F3 and F5-F7,
    // the item window's page bar and treatment days); F1-F3 then click the
    // picker's mode buttons.
    void DisableForPicker();
    void EnableAfterPicker();
    bool PickerShown() const { return m_pickerShown; }

    // Puts the billing panel into the amount pane; refresh runs whenever
    // the amounts may have changed.
    void SetBillingPanel(QWidget *panel, std::function<void()> refresh);
    // Makes the billing panel and wires it to this window's month summary,
    // focus areas and patient (the panel only emits signals); the window
    // then shows it whenever the amounts may have changed.
    TSeikyuPanel *AttachSeikyuPanel();
    // Shows the model's state again: header, diseases, calendar, amounts.
    void RefreshAll();
    void ShowAmounts();

    // Disease grid: F9 with the disease grid.
    void InsertDiseaseRow();

    // How F3 shows the patient search; returns the chosen number or 0.
    // Tests replace it; empty means the search window.
    std::function<int()> searchFunction;

    // Components the design rests on (and the tests reach).
    QLineEdit *EditCode = nullptr;
    QWidget *PnlCalendar = nullptr;
    QCalendarWidget *Calendar = nullptr;
    QComboBox *cmbYear = nullptr;
    QComboBox *cmbMonth = nullptr;
    QPushButton *btnNow = nullptr;
    QPushButton *btnPrev = nullptr;
    QPushButton *btnNext = nullptr;
    QWidget *pnlKihon = nullptr;
    QLabel *lblFurigana = nullptr, *lblName = nullptr, *lblSex = nullptr, *lblBirthDay = nullptr,
           *lblNenrei = nullptr, *lblReceptType = nullptr, *lblAgeType = nullptr, *lblFutanKubun = nullptr,
           *lblWariai = nullptr, *lblKigoBango = nullptr, *lblHokenBango = nullptr, *lblHokenHoubetu = nullptr,
           *lblKouhi_1_Bango = nullptr, *lblKouhi_1_Houbetu = nullptr, *lblKouhi_2_Bango = nullptr,
           *lblKouhi_2_Houbetu = nullptr, *lblTokki = nullptr;
    QWidget *pnlSyobyo = nullptr;
    QTableWidget *GridSyobyo = nullptr;
    QLabel *pnlTenki = nullptr;
    QWidget *pnlSinryo = nullptr;
    QWidget *pnlSeikyu = nullptr;
    QWidget *pnlSeikyugaku = nullptr;
    QLabel *LabelIryoHi = nullptr;  // shown until the billing panel plugs in
    QLabel *LabelItibuFutan = nullptr;
    QPushButton *btnSyobyoZoom = nullptr;
    QPushButton *btnMeisaiZoom = nullptr;
    QWidget *PanelFunction = nullptr;
    QLabel *pnlMainDate = nullptr;
    int ZoomState = 0;

signals:
    // The picker was shown or hidden: the billing panel's amount edits
    // follow (disabled while it is shown).
    void PickerShownChanged(bool shown);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void EditCodeEnter();
    void CalendarChanged(bool fromCalendar);
    void btnNowClick();
    void btnPrevNextClick(bool next);
    void btnSyobyoZoomClick();
    void btnMeisaiZoomClick();
    void FormDeactivate();
    void focusChanged(QWidget *old, QWidget *now);
    void PatientChanged();
    void ShowHeader();
    void ShowDiseases();
    void ShowCalendarMarks();
    void ShowMonthText();
    void GridSyobyoChanged(QTableWidgetItem *item);
    void GridSyobyoCellChanged(int row, int col, int prevRow, int prevCol);
    void DeleteDiseaseRow(int row);
    void AskDeleteDiseaseRow(int row);
    void DeleteDiseaseRowByKey();
    void PaintDiseaseRow(int row, const QVariant &background, const QVariant &text);
    // Takes what the open disease editor holds; false when it holds a date
    // that is no date (the editor opens again with it and a message).
    bool CommitDiseaseEditor();
    void DiseaseDateRefused(int row, int col, const QString &text);
    void ReopenRefusedDate();
    void DiseaseGridScrolled();
    void EnablePanels(bool on);
    void CreateItemPage();
    bool PickerKey(int key, bool press);
    bool isInside(QWidget *w, QWidget *container) const;
    // The window the focus stays in while treatment entry is worked in.
    QWidget *focusHost();

    std::unique_ptr<TSinryoModel> m_model;
    std::unique_ptr<TSinryoModelGridHost> m_gridHost; // the item grid's view of the model
    TfrmSinryoSinryo *m_sinryoSinryo = nullptr;
    QObject *m_pickerKeys = nullptr; // F1-F3 to the picker while it is shown
    bool m_pickerShown = false;
    QMetaObject::Connection m_focusWatch;
    ItemPageHooks m_hooks;
    QWidget *m_itemPage = nullptr;
    std::function<void()> m_refreshBilling;
    QVBoxLayout *m_itemLayout = nullptr;
    QVBoxLayout *m_billingLayout = nullptr;
    QVBoxLayout *m_sideLayout = nullptr;  // calendar, amounts, the month's sections
    int m_insertedDiseaseRow = -1; // grid row of a pending inserted row, -1 none
    int m_deletingDiseaseRow = -1; // the row whose delete question is open
    struct RefusedDate {
        int patient = -1, row = -1, col = -1;
        QString text;
        bool pending = false;
    } m_refusedDate;
    bool m_loadingGrid = false;
    bool m_calendarBusy = false;
    bool m_shown = false;
    bool m_closed = false;
    bool m_holdsFocus = false;  // the focus is in treatment entry (or its frame)
};

// The one treatment entry window; nullptr when none is open.
extern TfrmSinryo *frmSinryo;

// The main menu's entry: brings the open treatment entry window to the
// front, or opens a new one as a child window of the menu.
TfrmSinryo *OpenSinryoWindow();
