#pragma once

// The program after a login, for tests of the main window's pages: the main window shown with a new document on
// the entry page, and the operator's keyboard.

#include "testenv.h"

#include "app/formmain.h"
#include "common/convert.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// The program after a login: the main window shown with a new document on the entry page.
struct Program
{
    Program()
    {
        env.open();
        CurrentOperatorNo = QStringLiteral("001");
        CurrentOperatorName = QStringLiteral("张经理");
        main = std::make_unique<TFormmain>(*env.dm, *env.global);
        Formmain = main.get();
        main->AfterLogin();
        main->activateWindow();
        // Keyboard tests need the window active; the ones that do check the focus themselves.
        static_cast<void>(QTest::qWaitForWindowActive(main.get()));
    }

    ~Program()
    {
        Formmain = nullptr;
        main.reset();
    }

    QStringList rows(const QString &sql) const { return env.rows(sql); }

    // Every table's rows and the counters: what a failed action must leave as it found.
    QStringList dump() const
    {
        QStringList all;
        for (const char *table : {"x_djmxlsb", "x_djmxb", "x_djhzb", "x_jxcb", "x_jyb", "x_khmcb", "x_spmcb",
                                  "x_sccjb", "x_phkcb", "sqlite_sequence"})
            all << QLatin1String(table) << rows(QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(table)));
        return all;
    }

    TestEnv env;
    std::unique_ptr<TFormmain> main;
};

// For a test class of the entry page with a program of its own in each test function: its init() calls
// startProgram() and its cleanup() endProgram().
class EntryPageFixture
{
protected:
    void startProgram()
    {
        program = std::make_unique<Program>();
        page = program->main->entry;
    }

    void endProgram()
    {
        page = nullptr;
        program.reset();
    }

    std::unique_ptr<Program> program;
    EntryPage *page = nullptr;
};

inline QString Today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

inline QString Number(int sequence)
{
    return TodayCompact() + QStringLiteral("%1").arg(sequence, 6, 10, QLatin1Char('0'));
}

inline QWidget *Focused()
{
    return QApplication::focusWidget();
}

// Types into the focused widget as the operator does: Latin keys as key presses, Chinese through the input method.
inline void Type(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(Focused(), c.toLatin1());
        } else {
            QInputMethodEvent event;
            event.setCommitString(QString(c));
            QApplication::sendEvent(Focused(), &event);
        }
    }
}

inline void Enter()
{
    QTest::keyClick(Focused(), Qt::Key_Return);
}

// Answers the next modal dialog once it is up.
inline void WhenModal(std::function<void(QWidget *)> answer)
{
    QTimer::singleShot(0, [answer] {
        if (QWidget *modal = QApplication::activeModalWidget())
            answer(modal);
        else
            WhenModal(answer);
    });
}
