#pragma once

class QSqlQuery;
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>
#include <utility>

// One entry of the item picker's list. Single items carry everything the
// item grid puts on a row; set examinations and preset prescriptions only
// their ID, name and (sets) points.
struct TPickerRow {
    QString ID;
    int Code = 0;        // Ｐコード (0 for presets)
    QString Name;        // 薬剤名, 検査名 or 約束処方名
    QString Unit;        // 単位 (single items)
    double Price = 0;    // 点数・薬価, or the set's 点数
    bool PriceIsNumber = true; // false when the master holds no number there
    int Kind = 0;        // 計算区分 (single items)
    QStringList Cells;   // the three list columns as shown
};

// What the picker reads of the item grid's current row.
struct TPickerContext {
    QString RowCode;        // column 6 of the current row (may be empty)
    bool RowHasItem = false;
    bool NameTyped = false; // the user typed the name (else the text is ignored)
};

// The list logic of the item picker: the three modes, the treatment group
// filter and the name search over the points/drug master, set examinations
// and preset prescriptions. No widgets; the picker window shows its rows.
class TSinryoPicker {
public:
    enum Mode { NoMode = -1, Tandoku = 0, SetKensa = 1, Yakusoku = 2 };

    // Group codes of the eleven group buttons, by button index (Tag).
    static const std::array<int, 11> GroupCodes;

    // On the master database by default.
    TSinryoPicker();
    explicit TSinryoPicker(const QSqlDatabase &db);

    int PickerMode() const { return m_mode; }
    // Switches the mode; true when it changed (the list must be searched again).
    bool SetMode(int mode);

    int GroupFilter() const { return m_groupFilter; }
    bool ShowAllGroups() const { return m_showAllGroups; }
    // A group button went down (group code) or was released.
    void GroupPressed(int group);
    void GroupReleased();
    // Sets the filter directly (the item grid's name cell follows its row).
    void SetGroupFilter(int group) { m_groupFilter = group; }

    // Runs the search of the current mode. Returns false when the master
    // could not be read; the list is then empty and FailureText() says so.
    bool Search(const QString &searchText, const TPickerContext &context);

    const QList<TPickerRow> &Rows() const { return m_rows; }
    // The entry to make current after the search (-1 for an empty list).
    int CurrentRow() const { return m_currentRow; }
    // The group button to show pressed after the search (0: none).
    int PressedGroup() const { return m_pressedGroup; }
    // The search field is to be emptied (the text was not typed by the user).
    bool ClearSearchField() const { return m_clearSearchField; }
    QString FailureText() const { return m_failure; }

    // List captions of a mode.
    static QStringList HeaderTexts(int mode);
    // Button index (0..10) of a group code; -1 for none.
    static int GroupIndex(int group);
    // The code range [low, high) of a treatment group.
    static std::pair<int, int> CodeRange(int group);
    // "##0.##": at most two decimals, trailing zeros dropped.
    static QString FormatPrice(double value);

private:
    bool SearchTandoku(const QString &text, const TPickerContext &context);
    bool SearchSetKensa(const QString &text, const TPickerContext &context);
    // The set and preset lists: select, filtered by the folded name when
    // typed, ordered by ID and name.
    bool QueryByName(QSqlQuery &q, const QString &select, const QString &nameColumn, const QString &text,
                     const TPickerContext &context);
    bool SearchYakusoku(const QString &text, const TPickerContext &context);

    QSqlDatabase m_db;
    int m_mode = NoMode;
    int m_groupFilter = 0;
    bool m_showAllGroups = false;
    QList<TPickerRow> m_rows;
    int m_currentRow = -1;
    int m_pressedGroup = 0;
    bool m_clearSearchField = false;
    QString m_failure;
};

// The search pattern of a typed text for KanaFold(column) LIKE ? ESCAPE '\'.
QString PickerLikePattern(const QString &text);
