#pragma once

#include "document/tracecodes.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TDemoDM;

// "扫描追溯码": the codes of one working line, scanned one after another. A scanner types a code and Enter into
// the scan field, which keeps the keys whatever is clicked or focused; a refused code says why below the list and
// leaves the field empty for the next one. A code whose batch or expiry differs from the line's is asked about in
// the dialog itself, not in a box that would take the scanner's next keys: it waits there, while the next scans are
// read, until F2 takes it or F3 (or Esc) leaves it. The keys: Up and Down in the scan field move through the list,
// Delete on an empty field removes the selected code (asking), F4 marks it a case code, Esc or Enter on an empty
// field closes. A line without a batch whose codes all carry one is offered it when the dialog closes.
class TraceCodeDialog : public QDialog
{
    Q_OBJECT

public:
    // Keeps the codes of the line in the data module it is given.
    TraceCodeDialog(TDemoDM &dm, const TraceCodes::Line &line, QWidget *parent = nullptr);

    // Reads the scan field as one code and puts it on the line, asks about it, or shows why not.
    void Scan();
    // Removes the code selected in the list, when the clerk says so.
    void RemoveClick();
    // Marks the selected code as a case code, or back as one package.
    void CaseClick();
    // Answers the question about the first code waiting: taken onto the line, or left.
    void AcceptClick();
    void SkipClick();

    QLabel *lblLine, *lblHint, *lblCount, *lblMessage, *lblQuestion;
    QLineEdit *edtScan;
    QTableWidget *lstCodes;
    QPushButton *btnAccept, *btnSkip, *btnRemove, *btnCase, *btnClose;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Closing offers a line without a batch the batch and expiry all its codes carry.
    void done(int result) override;

private:
    struct Waiting
    {
        TraceCode code;
        QString question;
    };

    void Add(const TraceCode &code);
    void ShowCodes();
    void ShowQuestion();
    void Refuse(const QString &why);
    qint64 SelectedCode() const;

    TDemoDM &m_dm;
    TraceCodes::Line m_line;
    QList<TraceCodes::Scanned> m_codes;
    // Codes asked about, in the order they were scanned; the first is the one asked.
    QList<Waiting> m_waiting;
};
