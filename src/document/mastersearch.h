#pragma once

#include <QString>
#include <QStringList>

class Query;
class TDemoDM;

// The searches and lists of master data that the entry page and its dialogs offer. A search matches the typed
// text as the start of a name or of either mnemonic code ("%" and "_" act as wildcards), and a text with a Chinese
// character anywhere in the name, and opens q on the matches: those by the name's start or the first code come
// first, then those by the second code, then those by a part of the name, each group in the order below.

// Customers by name or code, in name order; the customer dialog's own search lists them in the order they were
// written (byName false).
void SearchCustomers(Query &q, const QString &typed, bool byName = true);
// Products by name, code or specification: the one product search of the entry page, the product dialog and the
// line modification dialog.
void SearchProducts(Query &q, const QString &typed);
// Manufacturers by name or code, in the order they were added.
void SearchManufacturers(Query &q, const QString &typed);

// The drop-down lists: every employee's name, every distinct unit of the products, every approval number and
// every warehouse, the last two in the order they were added.
QStringList EmployeeNames(TDemoDM &dm);
QStringList UnitNames(TDemoDM &dm);
QStringList ApprovalNumbers(TDemoDM &dm);
QStringList WarehouseNames(TDemoDM &dm);
