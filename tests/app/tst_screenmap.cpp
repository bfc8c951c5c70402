/*
 * Checks the main window's pages and the line dialog against their field tables and against a
 * generated markdown map of their screens. tablesMatchTheirForms builds both windows over an
 * opened data environment. It requires each table field's buddy label to equal the field's
 * caption, and its column to be a note-line column or, for the saved header, a column of x_djhzb.
 * mapIsCurrent walks every named widget of each page and of the dialog into markdown tables
 * through Section, Row and Cell. It then either writes the map file or compares it with the file
 * line by line.
 */
#include "../support/testenv.h"

#include "app/formmain.h"
#include "data/datamod.h"
#include "document/noteline.h"
#include "entry/entrypage.h"
#include "entry/formxgyh.h"
#include "widgets/dbgrid.h"
#include "widgets/formfields.h"

#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QSqlRecord>
#include <QTabWidget>
#include <QtTest>

#include <functional>

// docs/screens.md maps the object names of the main window's pages and of the line dialog to what they show:
// caption and column. The map is made from the windows and their field tables; this test fails where the file
// says otherwise, and PELLORA_WRITE_SCREENS=1 writes the file anew.
namespace {

// The path is fixed at compile time from PELLORA_SOURCE_DIR, so the map is read from and written
// into the source tree, not the build directory.
const QString MapFile = QStringLiteral(PELLORA_SOURCE_DIR "/docs/screens.md");

// The label that names a field, trimmed; empty when it has none.
QString BuddyCaption(const QWidget *root, const QWidget *field)
{
    // findChildren searches the whole tree under root, and the first label whose buddy is the
    // field wins; a second label pointing at the same field is never seen.
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->buddy() == field)
            return label->text().trimmed();
    }
    return QString();
}

// Pipes are escaped so a caption cannot split a markdown cell, and newlines become spaces so it
// stays on its row: "a|b\nc" becomes "a\|b c".
QString Cell(QString text)
{
    return text.replace(QLatin1Char('|'), QStringLiteral("\\|")).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Only the caption goes through Cell; name and kind are inserted as they are. An empty column
// leaves the cell empty instead of an empty pair of backticks.
QString Row(const QString &name, const QString &kind, const QString &caption, const QString &column, bool hidden)
{
    return QStringLiteral("| `%1` | %2 | %3 | %4 | %5 |\n")
        .arg(name, kind, Cell(caption), column.isEmpty() ? QString() : QLatin1Char('`') + column + QLatin1Char('`'),
             hidden ? QStringLiteral("hidden") : QString());
}

// Every named control of a window or page, in the order it was made.
QString Section(const QString &title, const QWidget *root)
{
    QString text = QStringLiteral("\n## %1\n\n| Object | Kind | Caption | Column | |\n|---|---|---|---|---|\n").arg(title);
    // findChildren returns descendants at every depth in creation order. Unnamed widgets and Qt's
    // internal qt_ objects are skipped, so only named controls reach the map.
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        const QString name = widget->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        const QString kind = QString::fromLatin1(widget->metaObject()->className());
        const bool hidden = widget->isHidden();
        // A grid gives one row per visible field, captioned by the model's horizontal header at
        // the same index. A grid with no visible fields still gets one row so its name appears.
        if (const auto *grid = qobject_cast<const DbGrid *>(widget)) {
            const QStringList fields = grid->visibleFields();
            for (int i = 0; i < fields.size(); ++i)
                text += Row(name, kind, grid->model()->headerData(i, Qt::Horizontal).toString(), fields[i], hidden);
            if (fields.isEmpty())
                text += Row(name, kind, QString(), QString(), hidden);
            continue;
        }
        // The first matching kind decides the caption: button text, group title, label text, else
        // the label that names the field as its buddy.
        QString caption;
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            caption = button->text();
        else if (const auto *group = qobject_cast<const QGroupBox *>(widget))
            caption = group->title();
        else if (const auto *label = qobject_cast<const QLabel *>(widget))
            caption = label->text();
        else
            caption = BuddyCaption(root, widget);
        // The column is read from the widget's dynamic "column" property; a widget without one
        // gets an empty column cell.
        text += Row(name, kind, caption, widget->property("column").toString(), hidden);
    }
    return text;
}

} // namespace

class TestScreenMap : public QObject
{
    Q_OBJECT

private slots:
    void tablesMatchTheirForms()
    {
        // The database is opened here because savedHeader needs the record of x_djhzb from the
        // live connection.
        DataEnv env;
        env.open();
        TFormmain main(*env.dm, *env.global);
        TFormxgyh dialog(*env.dm);
        const QSqlRecord savedHeader = env.dm->democnn.database().record(QStringLiteral("x_djhzb"));
        const auto lineColumn = [](const QString &column) { return NoteLine::Columns.contains(column); };
        const auto headerColumn = [&savedHeader](const QString &column) { return savedHeader.contains(column); };
        struct Table
        {
            const char *form;
            const QWidget *root;
            // A reference to the form's own table; main and dialog outlive the list, so it stays
            // valid through the loops.
            const FormFields &fields;
            std::function<bool(const QString &)> columnKnown;
        };
        const QList<Table> tables = {
            {"entry header", main.entry, main.entry->headerFields(), lineColumn},
            {"entry line", main.entry, main.entry->lineFields(), lineColumn},
            {"entry saved header", main.entry, main.entry->savedHeaderFields(), headerColumn},
            {"line dialog", &dialog, dialog.lineFields(), lineColumn},
        };
        for (const Table &table : tables) {
            for (const FormField &field : table.fields.fields()) {
                const QString where = QStringLiteral("%1: %2").arg(QLatin1String(table.form), field.widget->objectName());
                // Each field is labelled on the form as its table names it, so a refused value names what is seen.
                QVERIFY2(BuddyCaption(table.root, field.widget) == field.caption, qPrintable(where));
                // The line tables are checked against NoteLine::Columns, the saved header table
                // against the columns of x_djhzb.
                QVERIFY2(table.columnKnown(field.column), qPrintable(where));
            }
        }
        // The edit dialog changes every column a line keeps, the entry form reads all of them.
        QStringList dialogColumns, entryColumns;
        for (const FormField &field : dialog.lineFields().fields())
            dialogColumns << field.column;
        for (const FormFields *fields : {&main.entry->headerFields(), &main.entry->lineFields()}) {
            for (const FormField &field : fields->fields())
                entryColumns << field.column;
        }
        // Every column a note line keeps must be read by the entry form's header or line fields;
        // the three skipped below are derived rather than keyed.
        for (const QString &column : NoteLine::Columns) {
            // Mnemonic codes follow from the names; the type from the radio buttons.
            if (column == QLatin1String("khzjh") || column == QLatin1String("spzjh") || column == QLatin1String("djlx"))
                continue;
            QVERIFY2(entryColumns.contains(column), qPrintable(column));
        }
        // The dialog is pinned at 15 fields, so adding or removing one of its fields means
        // changing this count.
        QCOMPARE(dialogColumns.size(), 15);
    }

    void mapIsCurrent()
    {
        DataEnv env;
        TFormmain main(*env.dm, *env.global);
        TFormxgyh dialog(*env.dm);
        QString map = QStringLiteral(
            "# Screens\n\n"
            "What each named object of the main window's pages (and of the line dialog 数据修改) shows: its caption "
            "(a button's or group's text, a field's label) and, for the fields of a note line and the grids, the "
            "column. Objects marked hidden are hidden when the page is made: fields carried but never shown, and the "
            "\">>>\" buttons, which show while their field has the focus. Generated: `PELLORA_WRITE_SCREENS=1 "
            "build-test/tst_screenmap` writes this file from the windows; the test `tst_screenmap` fails while it "
            "differs.\n");
        // Sections follow tab order, each titled by tab text and page object name, with the dialog
        // last; reordering tabs therefore changes the expected file.
        for (int i = 0; i < main.pg1->count(); ++i)
            map += Section(QStringLiteral("%1 — `%2`").arg(main.pg1->tabText(i), main.pg1->widget(i)->objectName()),
                           main.pg1->widget(i));
        map += Section(QStringLiteral("%1 — `%2`").arg(dialog.windowTitle(), dialog.objectName()), &dialog);

        QFile file(MapFile);
        // The variable only has to be set, whatever its value. The file is then overwritten and
        // the test returns without comparing.
        if (qEnvironmentVariableIsSet("PELLORA_WRITE_SCREENS")) {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(map.toUtf8());
            return;
        }
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(MapFile));
        const QStringList expected = map.split(QLatin1Char('\n'));
        const QStringList written = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        const QString rewrite = QStringLiteral(" (PELLORA_WRITE_SCREENS=1 tst_screenmap writes the file anew)");
        // The shared lines are compared first, so the first differing line is reported with its
        // expected text, numbered from 1. The line count is checked only afterwards.
        for (int i = 0; i < qMin(expected.size(), written.size()); ++i)
            QVERIFY2(written[i] == expected[i], qPrintable(QStringLiteral("docs/screens.md line %1 should read: %2")
                                                               .arg(i + 1).arg(expected[i]) + rewrite));
        QVERIFY2(written.size() == expected.size(), qPrintable(QStringLiteral("docs/screens.md has %1 lines, not %2")
                                                                   .arg(written.size()).arg(expected.size()) + rewrite));
    }
};

QTEST_MAIN(TestScreenMap)
#include "tst_screenmap.moc"
