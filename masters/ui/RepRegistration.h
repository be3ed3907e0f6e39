#pragma once
#include "core/ui/ListReport.h"
#include "masters/Registration.h"

// The list print of a registration table: A4 portrait, the records filled
// across the table's column groups, 36 rows a page.
class TrptRegistration : public TListReport {
    Q_OBJECT
public:
    TrptRegistration(const TRegTable &table, QObject *owner = nullptr);

    static constexpr int Rows = TRegTable::PrintRows;
    int PerPage() const { return m_table.PrintGroups * Rows; }

protected:
    bool OpenData() override;
    void StartPass() override;
    bool HasMorePages() override;

private:
    void Design();

    const TRegTable &m_table;
    QList<QStringList> m_lines;
    int m_next = 0;
    int m_today = 0;
    QString m_clinic;
};

// The four list prints.
class TrptHobetuMei : public TrptRegistration {
    Q_OBJECT
public:
    explicit TrptHobetuMei(QObject *owner = nullptr);
};

class TrptIjiToroku : public TrptRegistration {
    Q_OBJECT
public:
    explicit TrptIjiToroku(QObject *owner = nullptr);
};

class TrptSinryoKubunMei : public TrptRegistration {
    Q_OBJECT
public:
    explicit TrptSinryoKubunMei(QObject *owner = nullptr);
};

class TrptSichosonMaster : public TrptRegistration {
    Q_OBJECT
public:
    explicit TrptSichosonMaster(QObject *owner = nullptr);
};
