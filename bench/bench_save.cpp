// Saving a note of 50 lines, beside the same writes done raw through the SQLite C library in one transaction, on the
// same database file in the same process: the save's writes alone, and the whole click on "保存整张单据" on the entry
// page, which also makes the form ready for a new note. Writes into the database given.
// Usage: bench_save big.mdb   (made by pellora-bigdb; see the README)

#include "benchtable.h"

#include "app/formmain.h"
#include "common/global.h"
#include "data/datamod.h"
#include "document/notearchive.h"
#include "entry/entrypage.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

const int Rounds = 15;
const int Lines = 50;

} // namespace

int main(int argc, char **argv)
{
    bench::drawOffscreen();
    QApplication app(argc, argv);
    bench::failOnMessageBoxes();
    const QString file = bench::databaseArgument(app.arguments(), "bench_save");
    QTemporaryDir dir;
    TGlobal global(dir.filePath(QStringLiteral("pellora.ini")));
    Global = &global;
    global.strdyf = QStringLiteral("N");
    TDemoDM dm;
    DemoDM = &dm;
    dm.setDatabaseFile(file);
    CurrentOperatorNo = QStringLiteral("001");
    CurrentOperatorName = QStringLiteral("张经理");
    TFormmain main(dm, global);
    Formmain = &main;
    main.AfterLogin();
    EntryPage *entry = main.entry;

    sqlite3 *raw = nullptr;
    sqlite3_open(file.toUtf8().constData(), &raw);
    sqlite3_busy_timeout(raw, 5000);
    const QString pelloraNumber = QStringLiteral("20241231900001");
    const QString rawNumber = QStringLiteral("20241231900002");

    bench::header();
    std::vector<double> click, save, anchor;
    for (int round = 0; round < Rounds; ++round) {
        // Untimed: the note keyed under a free number, as the page shows a new note before the click.
        bench::rawDelete(raw, pelloraNumber);
        bench::keyNote(raw, Lines, pelloraNumber);
        entry->ReloadWorkingLines();
        entry->RefreshTotals();
        entry->ComboBox2->setEditText(CurrentOperatorName);
        entry->rrb7->setChecked(true);
        click.push_back(bench::medianMs(1, [&] { entry->BitBtn2Click(); }));

        // The save alone, as the click makes it when no print follows, over the note the click saved: the same writes
        // as the raw ones below.
        bench::keyNote(raw, Lines, pelloraNumber);
        entry->ReloadWorkingLines();
        NoteArchive::Header header;
        header.djh = pelloraNumber;
        header.drq = QDate(2024, 12, 31);
        header.djlx = QStringLiteral("出库单");
        save.push_back(bench::medianMs(1, [&] { NoteArchive(dm).Save(header, -1, true, true); }));

        bench::keyNote(raw, Lines, rawNumber);
        anchor.push_back(bench::medianMs(1, [&] { bench::rawSave(raw, rawNumber); }));
    }
    for (std::vector<double> *times : {&click, &save, &anchor})
        std::sort(times->begin(), times->end());
    const double rawMs = anchor[anchor.size() / 2];
    bench::row(QStringLiteral("save of a %1-line note, the writes alone (one transaction)").arg(Lines),
               save[save.size() / 2], rawMs);
    bench::row(QStringLiteral("save of a %1-line note, the whole click on \"保存整张单据\" (the new note's form, lists "
                              "and grid after it included)")
                   .arg(Lines),
               click[click.size() / 2], rawMs);
    sqlite3_close(raw);
    Formmain = nullptr;
    return 0;
}
