#pragma once

#include "common/error.h"
#include "document/notehistory.h"

#include <QList>
#include <QString>

#include <optional>

class TDemoDM;
class TGlobal;

// A change to a reviewed note would clear its review; the action was refused, nothing of it stored, and runs again
// once the operator agreed.
class ReviewedNote : public PelloraError
{
public:
    explicit ReviewedNote(const QString &message) : PelloraError(message) {}
};

// The outbound review (出库复核, table x_ckfhb): a second employee, not the note's clerk, checks a saved outbound note
// before it leaves and confirms it with their password; the review keeps who, when and the goods' condition. A note
// has one review at most; changing the note clears it, and it must be reviewed again.
class NoteReview
{
public:
    // The history's actions for a review given and one cleared by a change of the note.
    static const QString Given, Withdrawn;
    // The condition of goods found in order.
    static const QString Passed;

    struct Review
    {
        QString reviewer, reviewerNo, time, quality;
    };
    struct Employee
    {
        QString number, name;
    };

    explicit NoteReview(TDemoDM &dm) : m_dm(dm) {}

    // The review of the saved note number, none when it was not reviewed.
    std::optional<Review> Of(const QString &number);
    // The employees who may review the note: every one but its clerk, in the order they were added.
    QList<Employee> Reviewers(const QString &number);
    // Records the review of the saved outbound note number by the employee employeeNo, whose password typed must
    // match, with the goods' condition, and its history entry, all at once. Refused with a message saying why: the
    // password, the note's clerk reviewing it, a note not saved or not outbound, no condition given, or a review
    // already there (another workstation's meanwhile), naming who gave it.
    Review Give(const QString &number, const QString &employeeNo, const QString &typed, const QString &quality);
    // Inside the caller's transaction, under the notes' turn: removes the review of number and returns what it
    // held, none when there was none.
    std::optional<Review> Remove(const QString &number);
    // The review's fields as changes of the history: given, or taken away.
    static QList<NoteHistory::Change> Changes(const Review &review, bool given);
    // The refusal of a delivery print under "出库必须复核": an outbound note printed before its review. Empty when
    // it may print.
    QString PrintRefusal(const TGlobal &settings, const QString &number, bool outbound);

private:
    TDemoDM &m_dm;
};
