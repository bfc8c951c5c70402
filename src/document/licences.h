#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "common/error.h"

class Query;
class TDemoDM;
struct NoteLine;

// A category that is not on the list of business-scope categories.
class UnknownCategory : public PelloraError
{
public:
    explicit UnknownCategory(const QString &jylb)
        : PelloraError(QStringLiteral("经营类别“%1”不在经营类别列表中，请先添加。").arg(jylb)) {}
};

// A customer's licence (客户资质): its type, number, the last day it is valid and, for a licence that carries one,
// its business scope as categories of the list x_jylbb.
struct Licence
{
    qint64 iid = 0;
    QString zzlx, zzbh;
    QDate yxq;
    QStringList jyfw;
};

// The business-scope categories, the customers' licences and the products' categories.
class LicenceRecords
{
public:
    // The types offered; the user may type another.
    static const QStringList Types;

    explicit LicenceRecords(TDemoDM &dm) : m_dm(dm) {}

    // The categories in the order they were added.
    QStringList Categories();
    // Adds a category unless it is listed or empty; false when not added.
    bool AddCategory(const QString &jylb);

    // The licences of the customer, in the order they were added.
    QList<Licence> Of(const QString &khmc);
    // Adds the licence to the customer (licence.iid 0) or rewrites the licence licence.iid, with an entry of the
    // change history listing the fields changed; a rewrite that changes nothing writes nothing. Raises
    // PelloraError for a licence without a type or valid-until date, UnknownCategory for a category not listed.
    void Save(const QString &khmc, const Licence &licence);
    // Removes the licence, with an entry of the change history keeping its fields.
    void Delete(qint64 iid);

    // The product's category, empty when it has none.
    QString ProductCategory(const QString &spmc, const QString &xhgg, const QString &sccj, const QString &dw);
    // Sets the product's category; an empty one removes it. Raises UnknownCategory for a category not listed.
    void SetProductCategory(const QString &spmc, const QString &xhgg, const QString &sccj, const QString &dw,
                            const QString &jylb);

    // Opens q on the licences that expired or expire by lastDay, soonest first, with "已过期" (before today) or
    // "即将到期" as zt.
    void OpenExpiring(Query &q, const QDate &today, const QDate &lastDay);

private:
    struct Owned
    {
        QString khmc;
        Licence licence;
    };
    std::optional<Owned> Read(qint64 iid);
    void RequireCategory(const QString &jylb);

    TDemoDM &m_dm;
};

// Whether an outbound line may go to its customer on its date: the customer holds a valid licence of a selling
// type (药品经营许可证 or 医疗机构执业许可证), none of its licences has expired, and the product's category lies
// within the scope of its valid licences. A licence is valid through its last day.
class LicenceCheck
{
public:
    struct Verdict
    {
        // One sentence naming the customer, the licence and the reason; empty when the line may go.
        QString refusal;
        // For a product without a category, which passes the scope check: a word for the status bar.
        QString hint;
    };

    explicit LicenceCheck(TDemoDM &dm) : m_dm(dm) {}

    Verdict Check(const NoteLine &line);
    // Every working line with its own customer and date, in their order: the first refusal, naming the line
    // ("第2行 布洛芬片：..."); empty when every line may go.
    QString CheckWorkingLines();

private:
    TDemoDM &m_dm;
};
