#pragma once

#include <QDialog>

class DbGrid;
class Query;
class QLineEdit;
class QPushButton;
class TDemoDM;

// "追溯码查询": where a package went. A code scanned or typed gives every note that moved it, returns included; a
// product and batch give every code that went out or came back with it, and to whom; a date range gives the codes
// of its notes, which "导出到Excel" writes for the traceability platform.
class TraceCodeQueryDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TraceCodeQueryDialog(TDemoDM &dm, QWidget *parent = nullptr);

    void btnCodeClick();
    void btnBatchClick();
    void btnDatesClick();
    void btnExportClick();

    QLineEdit *edtCode, *edtProduct, *edtBatch, *edtFrom, *edtTo;
    QPushButton *btnCode, *btnBatch, *btnDates, *btnExport;
    DbGrid *grdCodes;

private:
    // The codes of the date range; false, when there are none, with a word to say so.
    bool OpenCodesBetween();

    Query *m_codes = nullptr;
};
