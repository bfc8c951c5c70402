#pragma once

#include <QDialog>

class DbGrid;
class Query;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TDemoDM;

// "修改记录": the change history of one note, newest first, or of every note within a range of days. The entry
// chosen in the list shows its field changes below, each with its old and its new value; the list exports as every
// grid does.
class HistoryDialog : public QDialog
{
    Q_OBJECT

public:
    // number: the note whose history is shown; none for the history of the days from..to (date texts).
    HistoryDialog(TDemoDM &dm, const QString &number, const QString &from, const QString &to, QWidget *parent = nullptr);

    // Shows the history of the note a page lists at its current row (query, whose djh names it), or of the page's
    // dates when it lists none, until the user closes it.
    static void ShowFor(TDemoDM &dm, const Query &listed, const QString &from, const QString &to, QWidget *parent);

    void btnQueryClick();
    void btnExportClick();
    // Shows the changes of the chosen entry.
    void ShowChanges();

    QLineEdit *edtNumber, *edtFrom, *edtTo;
    QPushButton *btnQuery, *btnExport;
    DbGrid *grdEntries;
    QTableWidget *tblChanges;

private:
    TDemoDM &m_dm;
    Query *m_entries = nullptr;
};
