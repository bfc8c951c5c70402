#pragma once

#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// Progress with a cancel button for work over the rows of a sheet. Work of a few thousand rows or fewer is done
// before anyone could read a dialog, so it shows none; longer work keeps the window responsive while it runs.
class LongWork
{
public:
    static constexpr int ShownFrom = 3000;

    LongWork(QWidget *parent, const QString &label, int total);
    ~LongWork();
    LongWork(const LongWork &) = delete;
    LongWork &operator=(const LongWork &) = delete;

    // Reports how many rows are done; false once the operator has cancelled.
    bool step(int done);

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};
