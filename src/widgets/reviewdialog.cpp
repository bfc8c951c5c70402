/*
 * Records one review of a note. ReviewNote is the entry point: it asks NoteReview::Of first and,
 * when the note already has a review, only reports that review. Otherwise it runs the dialog
 * modally. BitBtn1Click passes the chosen employee number, the password and the condition to
 * NoteReview::Give. The dialog closes as Accepted only after Give succeeds.
 */
#include "widgets/reviewdialog.h"

#include "data/datamod.h"
#include "document/notereview.h"
#include "widgets/action.h"
#include "widgets/formwidgets.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormckfh::TFormckfh(TDemoDM &dm, const QString &number, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_dm(dm), m_number(number)
{
    setObjectName(QStringLiteral("Formckfh"));
    setWindowTitle(QStringLiteral("出库复核"));

    lblDjh = new QLabel(number, this);
    lblDjh->setObjectName(QStringLiteral("lblDjh"));
    cbFhr = new QComboBox(this);
    cbFhr->setObjectName(QStringLiteral("cbFhr"));
    // Each item shows "name（number）" and carries the employee number as its data, and Give
    // receives that number. When the operator is not in the list, findData gives -1 and qMax
    // selects the first reviewer instead.
    for (const NoteReview::Employee &employee : NoteReview(dm).Reviewers(number))
        cbFhr->addItem(QStringLiteral("%1（%2）").arg(employee.name, employee.number), employee.number);
    // The operator at the keyboard is most often the reviewer.
    cbFhr->setCurrentIndex(qMax(0, cbFhr->findData(CurrentOperatorNo)));
    edFhmm = NewLineEdit(this, "edFhmm");
    edFhmm->setEchoMode(QLineEdit::Password);
    cbZlzk = NewComboBox(this, "cbZlzk");
    // Passed is the only condition offered, so the current text is always that value.
    cbZlzk->addItem(NoteReview::Passed);
    cbZlzk->setCurrentIndex(0);

    auto *form = new QFormLayout;
    form->addRow(NewLabel(this, QStringLiteral("单据号"), lblDjh), lblDjh);
    form->addRow(NewLabel(this, QStringLiteral("复核人"), cbFhr), cbFhr);
    form->addRow(NewLabel(this, QStringLiteral("复核人密码"), edFhmm), edFhmm);
    form->addRow(NewLabel(this, QStringLiteral("质量状况"), cbZlzk), cbZlzk);

    BitBtn1 = NewButton(this, "BitBtn1", QStringLiteral("确定"));
    BitBtn2 = NewButton(this, "BitBtn2", QStringLiteral("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The dialog's size follows the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // By keys alone: Enter from the reviewer to the password, the condition and "确定".
    EnterMovesTo(cbFhr, edFhmm);
    EnterMovesTo(edFhmm, cbZlzk);
    EnterMovesTo(cbZlzk, BitBtn1);
    ConnectAction(BitBtn1, &QPushButton::clicked, this, &TFormckfh::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The focus starts on the password because the reviewer is usually already selected.
    edFhmm->setFocus();
}

bool TFormckfh::ReviewNote(TDemoDM &dm, const QString &number, QWidget *parent)
{
    // An existing review is never overwritten from here, and the function returns false without
    // opening the dialog.
    if (const std::optional<NoteReview::Review> review = NoteReview(dm).Of(number)) {
        Messages::show(QStringLiteral("单据 %1 已由 %2 于 %3 复核，质量状况：%4。")
                           .arg(number, review->reviewer, review->time, review->quality));
        return false;
    }
    TFormckfh dialog(dm, number, parent);
    return dialog.exec() == QDialog::Accepted;
}

void TFormckfh::BitBtn1Click()
{
    try {
        NoteReview(m_dm).Give(m_number, cbFhr->currentData().toString(), edFhmm->text(), cbZlzk->currentText());
    } catch (const PelloraError &e) {
        Messages::error(e.message());
        // The password is cleared on every refusal, whatever its cause.
        edFhmm->clear();
        // Reviewed meanwhile elsewhere: nothing is left to do here.
        if (NoteReview(m_dm).Of(m_number))
            reject();
        else
            edFhmm->setFocus();
        return;
    }
    Messages::show(QStringLiteral("单据 %1 复核完成。").arg(m_number));
    // Accepted only here, so ReviewNote returns true just when Give went through.
    accept();
}
