/*
 * Checks that the program's own application object, built in main before any test runs, gives Qt's
 * standard widgets Chinese texts and gives dialogs the program's font. Each test builds a stock Qt
 * widget or one of the program's dialogs and reads its texts or fonts. The chinese helper accepts
 * a text when it holds at least one Han ideograph and no run of two or more Latin letters.
 */
#include "app/application.h"
#include "data/datamod.h"
#include "entry/formxgyh.h"
#include "print/fonts.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QtTest>

// The program's application object on its own: Qt's standard dialogs read Chinese from the start, and every window
// uses the program's font.
class TestTranslations : public QObject
{
    Q_OBJECT

    static bool chinese(const QString &text)
    {
        // Only two or more Latin letters in a row count as an English word, so "确定" passes while
        // "Yes" fails.
        static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
        static const QRegularExpression ideograph(QStringLiteral("\\p{Han}"));
        return !text.contains(latinWord) && text.contains(ideograph);
    }

private slots:
    void questionBoxesAnswerInChinese()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("询问"), QStringLiteral("您确定要删除整张单据吗？"),
                        QMessageBox::Yes | QMessageBox::No);
        box.show();
        for (const auto button : {QMessageBox::Yes, QMessageBox::No})
            QVERIFY2(chinese(box.button(button)->text()), qPrintable(box.button(button)->text()));
    }

    void calendarNamesReadChinese()
    {
        QCalendarWidget calendar;
        // Qt numbers weekdays from 1 for Monday, so 7 is Sunday, whose short Chinese name must
        // match exactly.
        QCOMPARE(calendar.locale().dayName(7, QLocale::ShortFormat), QStringLiteral("周日"));
        QVERIFY2(chinese(calendar.locale().monthName(3)), qPrintable(calendar.locale().monthName(3)));
    }

    // A dialog's fields and labels are in the main form's 宋体 9 pt, not the desktop's font.
    void dialogFieldsUseTheProgramsFont()
    {
        TDemoDM dm;
        TFormxgyh dialog(dm);
        const QFont song = SongFont(9);
        // A findChild call with no name takes the first label found, so one label stands for all
        // of them.
        for (const QWidget *widget : {static_cast<QWidget *>(dialog.findChild<QLineEdit *>(QStringLiteral("Edit5"))),
                                      static_cast<QWidget *>(dialog.findChild<QLabel *>())}) {
            QCOMPARE(widget->font().family(), song.family());
            QCOMPARE(widget->font().pointSizeF(), song.pointSizeF());
        }
    }

    void fileAndPrintButtonsReadChinese()
    {
        QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
        for (QAbstractButton *button : buttons.buttons())
            QVERIFY2(chinese(button->text()), qPrintable(button->text()));

        QPrintPreviewDialog preview;
        const auto actions = preview.findChild<QToolBar *>()->actions();
        QStringList texts;
        for (const QAction *action : actions) {
            // An empty text is skipped, so only actions that carry words are judged.
            if (!action->text().isEmpty()) // separators and the page number field
                texts << action->text();
        }
        // Without this check, a toolbar with no texted actions would let the loop below pass while
        // checking nothing.
        QVERIFY(!texts.isEmpty());
        for (const QString &text : texts)
            QVERIFY2(chinese(text), qPrintable(texts.join(QLatin1Char('|'))));
    }
};

int main(int argc, char **argv)
{
    // The application object must exist before the test object runs, so that every widget a test
    // creates gets its setup.
    PelloraApplication app(argc, argv);
    TestTranslations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translations.moc"
