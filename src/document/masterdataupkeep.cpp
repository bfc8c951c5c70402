#include "document/masterdataupkeep.h"

#include "common/hzspell.h"
#include "data/datamod.h"
#include "document/batchrecords.h"
#include "document/customerrecords.h"
#include "document/listrecords.h"
#include "document/noteline.h"
#include "document/productrecords.h"

// Each step sends what its record's rule needs and no more: a known customer or product is updated at once, a
// manufacturer or batch is added by one statement that adds it only when absent.
void MasterDataUpkeep::Keep(const NoteLine &line, const QString &bz)
{
    // Two workstations confirming the same new product look for it and add it one after the other: it is added once.
    m_dm.democnn.waitForTurn(Connection::Turn::MasterData);
    CustomerRecords(m_dm).Save({line.khmc, line.khdh, line.khdz, PinyinInitials(line.khmc)});
    ProductRecords(m_dm).Keep(line, bz);
    ManufacturerRecords(m_dm).Keep(line.sccj, PinyinInitials(line.sccj));
    BatchRecords(m_dm).Keep(line);
}
