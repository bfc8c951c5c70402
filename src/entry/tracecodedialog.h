#pragma once

#include "document/tracecodes.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TDemoDM;

// "扫描追溯码": the codes of one working line, scanned one after another. A scanner types a code and Enter into
// the scan field, which keeps the focus whatever is clicked; a refused code says why below the list and leaves the
// field empty for the next one. Esc, or Enter on an empty field, closes the dialog.
class TraceCodeDialog : public QDialog
{
    Q_OBJECT

public:
    // Keeps the codes of the line in the data module it is given.
    TraceCodeDialog(TDemoDM &dm, const TraceCodes::Line &line, QWidget *parent = nullptr);

    // Reads the scan field as one code and puts it on the line, or shows why not.
    void Scan();
    // Removes the code selected in the list.
    void RemoveClick();
    // Marks the selected code as a case code, or back as one package.
    void CaseClick();

    QLabel *lblLine, *lblCount, *lblMessage;
    QLineEdit *edtScan;
    QTableWidget *lstCodes;
    QPushButton *btnRemove, *btnCase, *btnClose;

private:
    void ShowCodes();
    void Refuse(const QString &why);
    qint64 SelectedCode() const;

    TDemoDM &m_dm;
    TraceCodes::Line m_line;
    QList<TraceCodes::Scanned> m_codes;
};
