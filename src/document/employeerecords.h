#pragma once

#include <QString>

class TDemoDM;

// Every write of an employee (zgxxb), the operators among them.
class EmployeeRecords
{
public:
    explicit EmployeeRecords(TDemoDM &dm) : m_dm(dm) {}

    // The master-data page's list (qzg) read again.
    void Reload();

    // A new employee under number py; the password is stored only as its hash. The caller has checked the
    // number (EmployeeNumberRefusal).
    void Add(const QString &py, const QString &zgxm, const QString &bz, const QString &password);

    // Every employee named as the list's current row goes, except the super-user, who may share the name; the
    // list is read again. False, and nothing done, when the list shows no row.
    bool DeleteCurrentByName();

private:
    TDemoDM &m_dm;
};
