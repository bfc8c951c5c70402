#pragma once

#include <QString>

#include <optional>

class TDemoDM;
struct NoteLine;

// A product as the master-data page and the import give it: the key is name, specification, manufacturer and
// unit; the stock ledger knows it by name, specification, unit and dosage form.
struct ProductRecord
{
    QString spmc, xhgg, dw, jx, sccj;
    double dj = 0;
    // The packaging ("1*400"), which tells how many packages a case code stands for.
    QString bz;
    // The business-scope category (经营类别), empty for none.
    QString jylb;
};

// Every write of a product (x_spmcb) and of its stock ledger row (x_jxcb). The ledger keeps one row per name,
// specification, unit and dosage form, which the products of every manufacturer of that form share; every product
// the program writes gets a (0,0) row when none of its form is there, so that stock already booked is never lost.
class ProductRecords
{
public:
    explicit ProductRecords(TDemoDM &dm) : m_dm(dm) {}

    // The master-data page's list (qsp) read again.
    void Reload();

    // The master-data page's "保存": a known product is changed in place (price, dosage form, mnemonic code from
    // the name, and its packaging when one is given), keeping its place in the list, its approval number,
    // reference price from the lines and its stock: a new dosage form takes the old form's ledger row along (into
    // the new form's row where there is one) unless another product still has the old form. A new one is added
    // with the reference price "0". One transaction.
    void Save(const ProductRecord &product);

    // One row of an imported sheet: the sheet's row replaces the product with its key (a fresh row at the end of
    // the list, as the import's question warns, with the price's text as reference price). A row without name or
    // specification only takes its key's product away. The ledger rows stay; a form without one gets its (0,0)
    // row. With withCategory the product takes product.jylb as its category (none when empty; UnknownCategory for
    // one not listed), else it keeps the category it had. Runs inside the caller's transaction.
    void Replace(const ProductRecord &product, const QString &priceText, bool withCategory);

    // A confirmed line's product: a known one follows the line's price, approval number, packaging bz and
    // reference price, its dosage form and mnemonic code staying as stored, and gets a (0,0) ledger row of its
    // stored form where it has none (left by imports of earlier builds); a new one is added with its (0,0) ledger
    // row. Runs inside the caller's transaction.
    void Keep(const NoteLine &line, const QString &bz);

    // A known product that a confirmed line's product differs from in unit alone (and so perhaps in dosage form
    // too): the same name, specification and manufacturer. A line that would add a product beside it is more likely
    // mistyped. None when the line's product is known itself, or nothing is that near.
    std::optional<ProductRecord> NearProduct(const NoteLine &line);

    // The master-data page's "删除" on the list's current row. The ledger has no manufacturer: its row goes with
    // the last product of its name, specification, unit and dosage form, so that a product added again starts
    // one fresh row; raises PelloraError, naming the stock, when that row holds stock. One transaction.
    void DeleteCurrent();

private:
    void Insert(const ProductRecord &product, const QString &ckdj);
    void AddLedgerRow(const ProductRecord &product);
    // Moves the ledger row of the product's old dosage form from to its new one, when no product has that form.
    void CarryLedgerRow(const ProductRecord &product, const QString &from);

    TDemoDM &m_dm;
};
