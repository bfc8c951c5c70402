/*
 * Reads and updates the employee table zgxxb by the number in py, with the name in zgxm and the
 * password in mm. Find loads one row, and LogIn and PasswordMatches both verify the typed password
 * against it. Only LogIn replaces a password still kept in clear with its hash.
 */
#include "document/operators.h"

#include "common/password.h"
#include "data/datamod.h"
#include "data/statements.h"

QStringList Operators::Numbers()
{
    Query &q = Prepare(m_dm.qcx, QStringLiteral("select * from zgxxb order by iid "));
    q.open();
    QStringList numbers;
    for (q.first(); !q.eof(); q.next())
        numbers << q.text(QStringLiteral("py"));
    q.close();
    return numbers;
}

Operators::Stored Operators::Find(const QString &number)
{
    Query &q = Prepare(m_dm.qcx, QStringLiteral("select * from zgxxb where py= :py "));
    q.bindText(QStringLiteral("py"), number);
    q.open();
    // found is false when no row matches; the callers then ignore name and password.
    Stored stored{!q.isEmpty(), q.text(QStringLiteral("zgxm")), q.text(QStringLiteral("mm"))};
    q.close();
    return stored;
}

std::optional<QString> Operators::LogIn(const QString &number, const QString &typed)
{
    const Stored stored = Find(number);
    if (!stored.found || !VerifyPassword(stored.password, typed))
        return std::nullopt;
    // This runs only after a match, so a wrong password never changes the stored value.
    if (!IsPasswordHash(stored.password))
        SetPassword(number, typed);
    return stored.name;
}

bool Operators::PasswordMatches(const QString &number, const QString &typed)
{
    const Stored stored = Find(number);
    return stored.found && VerifyPassword(stored.password, typed);
}

void Operators::SetPassword(const QString &number, const QString &password)
{
    Query &up = Prepare(m_dm.qup, QStringLiteral("update zgxxb set mm= :mm where py= :py "));
    up.bindText(QStringLiteral("mm"), HashPassword(password));
    up.bindText(QStringLiteral("py"), number);
    up.execute();
}
