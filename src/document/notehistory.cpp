/*
 * Keeps a chained history of note saves, changes, deletions, clearings and setting changes in
 * x_xgjl, and checks it. Read turns a saved note into column texts plus a digest over its header
 * and its lines in iid order. Compare diffs two such states into Change rows. Append stores an
 * entry whose zy digests the previous entry's zy together with the entry's own columns, and it
 * relies on its caller holding the notes turn. Problems replays that chain. It then recomputes
 * each saved note's digest and compares it with the digest of the last entry for that number.
 */
#include "document/notehistory.h"

#include "common/convert.h"
#include "common/digest.h"
#include "common/global.h"
#include "common/today.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "data/transaction.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <vector>

// These texts are stored in dz and in change lists. ReasonNeeded matches Saved and OpeningStock,
// and Problems skips Cleared and Setting, so changing a text breaks matching against older
// entries.
const QString NoteHistory::Saved = QStringLiteral("保存");
const QString NoteHistory::Changed = QStringLiteral("修改");
const QString NoteHistory::Deleted = QStringLiteral("删除");
const QString NoteHistory::Cleared = QStringLiteral("清除");
const QString NoteHistory::OpeningStock = QStringLiteral("期初库存");
const QString NoteHistory::Setting = QStringLiteral("设置");
const QString NoteHistory::Licences = QStringLiteral("客户资质");
const QString NoteHistory::HeaderChanged = QStringLiteral("表头");
const QString NoteHistory::LineAdded = QStringLiteral("增加行");
const QString NoteHistory::LineRemoved = QStringLiteral("删除行");
const QString NoteHistory::LineChanged = QStringLiteral("修改行");
const QString NoteHistory::LicenceAdded = QStringLiteral("增加资质");
const QString NoteHistory::LicenceRemoved = QStringLiteral("删除资质");
const QString NoteHistory::LicenceChanged = QStringLiteral("修改资质");

namespace {
// Every column of the note, read at once: "table.*" rather than "*", which would read a table's rows one by one as
// a grid scrolls to them.
const QString HeaderStatement = QStringLiteral("select x_djhzb.* from x_djhzb where djh= :djh ");
// Lines in iid order, the same order Problems reads them in (djh, iid), so both build the same
// digest.
const QString LinesStatement = QStringLiteral("select x_djmxb.* from x_djmxb where djh= :djh order by iid ");
// id, then the eight columns an entry is chained over, then its zy; Problems reads them by these
// positions.
const QString EntryColumns = QStringLiteral("id,sj,czyh,czy,dz,djh,yy,nr,djzy,zy");

// A stored value as the history keeps it: a number in its shortest exact form, a null as empty text. The same on
// the database file and on the server, so that a note copied there keeps its digest.
QString CellText(const StoredCell &cell)
{
    switch (cell.kind) {
    case StoredCell::Kind::Null:
        return {};
    case StoredCell::Kind::Integer:
        return QString::number(cell.integer);
    case StoredCell::Kind::Real:
        // The shortest text that reads back as the same double: 0.1 gives "0.1", not
        // "0.10000000000000001".
        return QString::number(cell.real, 'g', QLocale::FloatingPointShortest);
    case StoredCell::Kind::Text:
        return QString::fromUtf8(cell.text);
    }
    return {};
}

QStringList RowTexts(std::span<const StoredCell> cells)
{
    QStringList texts;
    // One text per cell, in the cells' order, which is the column order the rows were read with.
    texts.reserve(int(cells.size()));
    for (const StoredCell &cell : cells)
        texts << CellText(cell);
    return texts;
}

// A note's digest is built from its header row, then its lines in the order of their iid, each value under its
// column's name as the UTF-8 of its text (CellText): a text goes in as stored, without a round trip through
// QString, which the check of every saved note would pay a million times.
struct DigestedRow
{
    explicit DigestedRow(char kind, const QStringList &columns) : kind(kind)
    {
        // Column names are encoded once per row kind, not once per row.
        for (const QString &column : columns)
            names.push_back(column.toUtf8());
    }

    void add(Digest &digest, std::span<const StoredCell> cells) const
    {
        // The kind byte comes first, so a header and a line holding the same values digest
        // differently. cells must follow the order of names.
        digest.add(QByteArrayView(&kind, 1));
        for (std::size_t i = 0; i < names.size(); ++i) {
            digest.add(QByteArrayView(names[i]));
            const StoredCell &cell = cells[i];
            switch (cell.kind) {
            case StoredCell::Kind::Null:
                digest.add(QByteArrayView());
                break;
            case StoredCell::Kind::Integer:
                // An integer goes in as its decimal digits, the same bytes CellText would give,
                // without a QString.
                digest.add(QByteArrayView(QByteArray::number(cell.integer)));
                break;
            case StoredCell::Kind::Real:
                digest.add(QByteArrayView(CellText(cell).toUtf8()));
                break;
            case StoredCell::Kind::Text:
                digest.add(cell.text);
                break;
            }
        }
    }

    char kind;
    std::vector<QByteArray> names;
};

// An entry's chain digest: the digest before it and every column it holds.
QString ChainDigest(const QString &previous, const QStringList &entry)
{
    Digest digest;
    // The first entry chains from empty text.
    digest.add(previous);
    for (const QString &value : entry)
        digest.add(value);
    return digest.hex();
}

void AddAll(QList<NoteHistory::Change> &changes, const QString &kind, qint64 line, const QString &item,
            const QStringList &columns, const QStringList &values, bool removed)
{
    for (int i = 0; i < columns.size(); ++i) {
        // Empty values and the iid are left out. With removed set, a value goes into before,
        // otherwise into after.
        if (values[i].isEmpty() || columns[i] == QLatin1String("iid"))
            continue;
        changes.append({kind, line, item, columns[i], removed ? values[i] : QString(), removed ? QString() : values[i]});
    }
}
} // namespace

QString NoteHistory::NoteState::value(const QString &column) const
{
    const int i = headerColumns.indexOf(column);
    // Empty text for a column the state lacks or for a note without a header row.
    return i < 0 || i >= header.size() ? QString() : header[i];
}

NoteHistory::NoteState NoteHistory::Read(const QString &number)
{
    NoteState state;
    Digest digest;
    Query &header = Prepare(m_dm.qlscx, HeaderStatement);
    header.bindText(QStringLiteral("djh"), number);
    header.open();
    state.headerColumns = header.fieldNames();
    const DigestedRow headerRow('h', state.headerColumns);
    // If several header rows match, all of them enter the digest and the last one becomes
    // state.header.
    header.readRows(0, header.recordCount(), state.headerColumns, [&](int, std::span<const StoredCell> cells) {
        state.header = RowTexts(cells);
        headerRow.add(digest, cells);
    });
    Query &lines = Prepare(m_dm.qlscx, LinesStatement);
    lines.bindText(QStringLiteral("djh"), number);
    lines.open();
    state.lineColumns = lines.fieldNames();
    const DigestedRow lineRow('l', state.lineColumns);
    const int iid = state.lineColumns.indexOf(QStringLiteral("iid"));
    lines.readRows(0, lines.recordCount(), state.lineColumns, [&](int, std::span<const StoredCell> cells) {
        lineRow.add(digest, cells);
        // Lines are keyed by iid, which Compare matches old and new lines by; a second row with
        // the same iid keeps the first.
        state.lines.emplace(cells[iid].integer, RowTexts(cells));
    });
    lines.close();
    state.saved = !state.header.isEmpty() || !state.lines.empty();
    // An unsaved number has no digest, which Problems treats as not matching any note that still
    // exists.
    state.digest = state.saved ? digest.hex() : QString();
    return state;
}

QList<NoteHistory::Change> NoteHistory::Compare(const NoteState &before, const NoteState &after)
{
    QList<Change> changes;
    // When the header exists on one side only, all its values are listed, removed or added.
    if (before.header.isEmpty() || after.header.isEmpty()) {
        if (!before.header.isEmpty())
            AddAll(changes, HeaderChanged, 0, {}, before.headerColumns, before.header, true);
        if (!after.header.isEmpty())
            AddAll(changes, HeaderChanged, 0, {}, after.headerColumns, after.header, false);
    } else {
        // Compared by the after state's columns; a column present only before is not reported.
        for (int i = 0; i < after.headerColumns.size(); ++i) {
            const QString old = before.value(after.headerColumns[i]);
            if (old != after.header[i])
                changes.append({HeaderChanged, 0, {}, after.headerColumns[i], old, after.header[i]});
        }
    }
    const int beforeName = before.lineColumns.indexOf(QStringLiteral("spmc"));
    const int afterName = after.lineColumns.indexOf(QStringLiteral("spmc"));
    for (const auto &[iid, old] : before.lines) {
        const auto now = after.lines.find(iid);
        if (now == after.lines.end()) {
            AddAll(changes, LineRemoved, iid, old.value(beforeName), before.lineColumns, old, true);
            continue;
        }
        for (int i = 0; i < after.lineColumns.size(); ++i) {
            const int j = before.lineColumns.indexOf(after.lineColumns[i]);
            const QString was = j < 0 ? QString() : old[j];
            if (was != now->second[i])
                changes.append({LineChanged, iid, now->second.value(afterName), after.lineColumns[i], was,
                                now->second[i]});
        }
    }
    for (const auto &[iid, line] : after.lines) {
        if (!before.lines.contains(iid))
            AddAll(changes, LineAdded, iid, line.value(afterName), after.lineColumns, line, false);
    }
    return changes;
}

void NoteHistory::Append(const QString &action, const QString &number, const QString &reason,
                         const QList<Change> &changes, const QString &noteDigest)
{
    QJsonArray list;
    for (const Change &c : changes)
        list.append(QJsonArray{c.kind, c.line, c.item, c.field, c.before, c.after});
    // Each change becomes the array [kind, line, item, field, before, after]; no changes store
    // empty text.
    const QString nr = changes.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    const QStringList entry = {CurrentMoment().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), CurrentOperatorNo,
                               CurrentOperatorName, action, number, reason, nr, noteDigest};

    // The chain runs in the order of the entries' ids; the caller holds the turn of the notes, so no other
    // workstation appends between this read and the insert.
    Query &last = Prepare(m_dm.qcx, QStringLiteral("select zy from x_xgjl order by id desc limit 1 "));
    last.open();
    const QString previous = last.isEmpty() ? QString() : last.text(QStringLiteral("zy"));
    last.close();

    Query &in = Prepare(m_dm.qin, QStringLiteral("insert into x_xgjl(sj,czyh,czy,dz,djh,yy,nr,djzy,zy) "
                                                 "values(:sj,:czyh,:czy,:dz,:djh,:yy,:nr,:djzy,:zy)"));
    // These names must follow the order of entry, which is also the order ChainDigest and Problems
    // use.
    const char *names[] = {"sj", "czyh", "czy", "dz", "djh", "yy", "nr", "djzy"};
    for (int i = 0; i < entry.size(); ++i)
        in.bindText(QLatin1String(names[i]), entry[i]);
    in.bindText(QStringLiteral("zy"), ChainDigest(previous, entry));
    in.send();
}

void NoteHistory::RecordSetting(const QString &name, const QString &before, const QString &after)
{
    // A setting change takes its own transaction and the notes turn, as Append requires.
    InTransaction(m_dm.democnn, [&] {
        m_dm.democnn.waitForTurn(Connection::Turn::Notes);
        Append(Setting, {}, {}, {{Setting, 0, {}, name, before, after}});
    });
}

namespace {
const QString SwitchedOn = QStringLiteral("Y");

QString SwitchText(const QString &value)
{
    // Any value other than "Y" shows as off.
    return value == SwitchedOn ? QStringLiteral("开启") : QStringLiteral("关闭");
}

// Sets the value, writes the file and the entry; both or, as far as the file can be put back, neither.
void WriteSetting(NoteHistory &history, TGlobal &settings, QString TGlobal::*key, const QString &name,
                  const QString &value, const QString &shownBefore, const QString &shownAfter)
{
    // If saving or recording throws PelloraError, the old value is set and written back, then the
    // error is rethrown. Other exceptions are not caught.
    const QString before = settings.*key;
    settings.*key = value;
    try {
        settings.Save();
        history.RecordSetting(name, shownBefore, shownAfter);
    } catch (const PelloraError &) {
        settings.*key = before;
        settings.Save();
        throw;
    }
}
} // namespace

bool NoteHistory::ChangeSetting(TGlobal &settings, QString TGlobal::*key, const QString &name, const QString &value)
{
    const QString before = settings.*key;
    // An unchanged value writes nothing and returns false.
    if (before == value)
        return false;
    WriteSetting(*this, settings, key, name, value, before, value);
    return true;
}

bool NoteHistory::SwitchSetting(TGlobal &settings, QString TGlobal::*key, const QString &name, bool on)
{
    const QString before = SwitchText(settings.*key);
    const QString value = on ? SwitchedOn : QStringLiteral("N");
    // Compared as shown, so a stored "" switched off counts as unchanged and returns false.
    if (before == SwitchText(value))
        return false;
    WriteSetting(*this, settings, key, name, value, before, SwitchText(value));
    return true;
}

bool NoteHistory::ReasonNeeded(const QString &number, const NoteState &state)
{
    if (!state.saved)
        return false;
    // The day of the latest Saved or OpeningStock entry; without one, the note's own date.
    Query &saved = Prepare(m_dm.qcx, QStringLiteral("select sj from x_xgjl where djh= :djh and (dz= :saved or "
                                                    "dz= :opening) order by id desc limit 1 "));
    saved.bindText(QStringLiteral("djh"), number);
    saved.bindText(QStringLiteral("saved"), Saved);
    saved.bindText(QStringLiteral("opening"), OpeningStock);
    saved.open();
    const QString day = saved.isEmpty() ? state.value(QStringLiteral("drq")).left(10)
                                        : saved.text(QStringLiteral("sj")).left(10);
    saved.close();
    // The first ten characters as an ISO date. An unreadable day or one before today asks for a
    // reason, so only a note saved today needs none.
    const QDate savedOn = QDate::fromString(day, Qt::ISODate);
    return !savedOn.isValid() || savedOn < CurrentDay();
}

void NoteHistory::OpenNote(Query &q, const QString &number)
{
    // Newest entry first.
    Prepare(q, QStringLiteral("select sj,czy,dz,djh,yy,nr from x_xgjl where djh= :djh order by id desc "));
    q.bindText(QStringLiteral("djh"), number);
    q.open();
}

void NoteHistory::OpenBetween(Query &q, const QDate &from, const QDate &to)
{
    // The time is yyyy-MM-dd HH:mm:ss text: a day's entries sort from its date to the next day's.
    Prepare(q, QStringLiteral("select sj,czy,dz,djh,yy,nr from x_xgjl where sj>= :sj0 and sj< :sj1 order by id desc "));
    q.bindText(QStringLiteral("sj0"), DateToStr(from));
    // The next day is an exclusive bound, so every time of the last day is included.
    q.bindText(QStringLiteral("sj1"), DateToStr(to.addDays(1)));
    q.open();
}

QList<NoteHistory::Change> NoteHistory::ChangesOf(const QString &nr)
{
    QList<Change> changes;
    // Reverses Append's list; text that is not a JSON array gives no changes. The line comes back
    // through a double because JSON numbers are stored as doubles.
    for (const QJsonValue &value : QJsonDocument::fromJson(nr.toUtf8()).array()) {
        const QJsonArray c = value.toArray();
        changes.append({c[0].toString(), qint64(c[1].toDouble()), c[2].toString(), c[3].toString(), c[4].toString(),
                        c[5].toString()});
    }
    return changes;
}

QString NoteHistory::Caption(const QString &column)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("djh"), QStringLiteral("单据号")},     {QStringLiteral("khmc"), QStringLiteral("客户名称")},
        {QStringLiteral("khzjh"), QStringLiteral("客户助记码")}, {QStringLiteral("khdh"), QStringLiteral("客户电话")},
        {QStringLiteral("khdz"), QStringLiteral("客户地址")},   {QStringLiteral("drq"), QStringLiteral("日期")},
        {QStringLiteral("jsr"), QStringLiteral("经手人")},      {QStringLiteral("spmc"), QStringLiteral("药品名称")},
        {QStringLiteral("spzjh"), QStringLiteral("药品助记码")}, {QStringLiteral("xhgg"), QStringLiteral("规格")},
        {QStringLiteral("dw"), QStringLiteral("单位")},         {QStringLiteral("dj"), QStringLiteral("单价")},
        {QStringLiteral("sl"), QStringLiteral("数量")},         {QStringLiteral("je"), QStringLiteral("金额")},
        {QStringLiteral("ylk"), QStringLiteral("仓库")},        {QStringLiteral("ywy"), QStringLiteral("业务员")},
        {QStringLiteral("sccj"), QStringLiteral("生产厂家")},   {QStringLiteral("jx"), QStringLiteral("剂型")},
        {QStringLiteral("ph"), QStringLiteral("批号")},         {QStringLiteral("zl"), QStringLiteral("质量")},
        {QStringLiteral("yxrq"), QStringLiteral("有效日期")},   {QStringLiteral("djlx"), QStringLiteral("单据类型")},
        {QStringLiteral("pzwj"), QStringLiteral("批准文号")},   {QStringLiteral("js"), QStringLiteral("件数")},
        {QStringLiteral("ckdj"), QStringLiteral("参考单价")},   {QStringLiteral("ckmc"), QStringLiteral("仓库名称")},
        {QStringLiteral("zdjh"), QStringLiteral("分单号")},     {QStringLiteral("zsl"), QStringLiteral("总数量")},
        {QStringLiteral("zje"), QStringLiteral("总金额")},      {QStringLiteral("sgdh"), QStringLiteral("手工单号")},
        {QStringLiteral("dflxr"), QStringLiteral("对方联系人")}, {QStringLiteral("zjs"), QStringLiteral("总件数")},
        {QStringLiteral("zpzs"), QStringLiteral("品种数")},     {QStringLiteral("djzs"), QStringLiteral("单据张数")},
        {QStringLiteral("psfs"), QStringLiteral("配送方式")},   {QStringLiteral("dbfs"), QStringLiteral("打包方式")},
        {QStringLiteral("zzlx"), QStringLiteral("资质类型")},   {QStringLiteral("zzbh"), QStringLiteral("证号")},
        {QStringLiteral("yxq"), QStringLiteral("有效期至")},    {QStringLiteral("jyfw"), QStringLiteral("经营范围")},
    };
    // An unknown column is shown by its own name.
    return captions.value(column, column);
}

QStringList NoteHistory::Problems()
{
    QStringList problems;
    // The chain, entry by entry; the note each entry leaves behind, by number.
    struct Last
    {
        QString action, digest;
    };
    QHash<QString, Last> lastOf;
    Query &entries = Prepare(m_dm.qlscx, QStringLiteral("select %1 from x_xgjl order by id ").arg(EntryColumns));
    entries.open();
    QString previous;
    bool broken = false;
    entries.readRows(0, entries.recordCount(), EntryColumns.split(QLatin1Char(',')),
                     [&](int, std::span<const StoredCell> cells) {
                         const QStringList row = RowTexts(cells);
                         // Only the first break is reported. previous then follows the stored zy,
                         // so the entries after it are checked against each other but not
                         // reported.
                         if (!broken && ChainDigest(previous, row.mid(1, 8)) != row[9]) {
                             broken = true;
                             problems << QStringLiteral("修改记录第 %1 条（%2 %3 %4）在程序以外被改动、删除或插入过，"
                                                        "从这一条起的修改记录不可信。")
                                             .arg(row[0], row[1], row[4], row[5]);
                         }
                         previous = row[9];
                         // Entries run in id order, so the last entry for each number wins;
                         // numbers are compared in upper case, and clearings, settings and entries
                         // without a number are left out.
                         if (!row[5].isEmpty() && row[4] != Cleared && row[4] != Setting)
                             lastOf.insert(row[5].toUpper(), {row[4], row[8]});
                     });
    entries.close();

    // The saved notes, header and lines walked in the order of their numbers side by side.
    QSet<QString> reported;
    const auto mismatch = [&](const QString &number) {
        if (!reported.contains(number)) {
            reported.insert(number);
            problems << QStringLiteral("单据 %1 在程序以外被修改过。").arg(number);
        }
    };
    Query &headers = m_dm.qcxk;
    Prepare(headers, QStringLiteral("select x_djhzb.* from x_djhzb order by djh "));
    headers.open();
    const QStringList headerColumns = headers.fieldNames();
    const DigestedRow headerRow('h', headerColumns);
    const int headerNumber = headerColumns.indexOf(QStringLiteral("djh"));
    Query &lines = Prepare(m_dm.qlscx, QStringLiteral("select x_djmxb.* from x_djmxb order by djh, iid "));
    lines.open();
    const QStringList lineColumns = lines.fieldNames();
    const DigestedRow lineRow('l', lineColumns);
    const int lineNumber = lineColumns.indexOf(QStringLiteral("djh"));

    QString current;
    Digest digest;
    bool open = false;
    const auto finish = [&] {
        if (!open)
            return;
        open = false;
        const QString sum = digest.hex();
        const auto last = lastOf.constFind(current.toUpper());
        if (last == lastOf.cend())
            return; // saved before the history began
        // A last entry without a digest, such as a deletion, means the note should not exist, so
        // finding it counts as a mismatch.
        if (last->digest.isEmpty() || last->digest != sum)
            mismatch(current);
    };
    const auto start = [&](const QString &number) {
        // The same number, compared case-insensitively, continues the open digest.
        if (open && number.compare(current, Qt::CaseInsensitive) == 0)
            return;
        finish();
        current = number;
        digest = Digest();
        open = true;
    };
    int h = 0;
    const int headerCount = headers.recordCount();
    const auto headersUpTo = [&](const QString *number) {
        // Every header whose number sorts before the number of the next line, or that number's own.
        while (h < headerCount) {
            bool taken = false;
            // One header per call. A header whose number sorts after the next line's number stays
            // for later, so each header enters the digest just before its own lines, as in Read.
            headers.readRows(h, 1, headerColumns, [&](int, std::span<const StoredCell> cells) {
                const QString own = CellText(cells[headerNumber]);
                if (number && own.compare(*number, Qt::CaseInsensitive) > 0)
                    return;
                start(own);
                headerRow.add(digest, cells);
                taken = true;
            });
            if (!taken)
                return;
            ++h;
        }
    };
    QByteArray currentBytes; // the number of the note being read as stored, to pass its further lines quickly
    lines.readRows(0, lines.recordCount(), lineColumns, [&](int, std::span<const StoredCell> cells) {
        // A line whose stored bytes equal the current number is added without converting it to
        // text.
        if (!open || cells[lineNumber].kind != StoredCell::Kind::Text || cells[lineNumber].text != currentBytes) {
            const QString number = CellText(cells[lineNumber]);
            headersUpTo(&number);
            start(number);
            currentBytes = cells[lineNumber].text.toByteArray();
        }
        lineRow.add(digest, cells);
    });
    // Headers after the last line's number, which have no lines of their own.
    headersUpTo(nullptr);
    finish();
    lines.close();
    headers.close();
    return problems;
}
