#pragma once

#include "document/reportdata.h"

#include <QString>

class TDemoDM;
class TGlobal;

// The entry form's values that the print staging reads besides the working lines and the settings.
struct PrintHeaderFields
{
    QString zjs;           // Edit53 单据张数 (also staged as djzs)
    QString zpzs;          // Edit54 总笔数
    QString dflxr;         // Edit51 对方联系人
    QString sgdh;          // Edit52 手工单号
    QString psfs;          // Edit59 配送方式
    QString dbfs;          // Edit60 打包方式
    QString ywy;           // ComboBox4 业务员
    QString ylk;           // ComboBox5 仓库
    QString totalQuantity; // sb1 panel 1: the document's total quantity as shown
    QString totalAmount;   // sb1 panel 3: the document's total amount as shown
    bool inbound = false;  // rrb8 入库单 selected
};

// Numbers the working lines into sheets (btnfhClick): clears every zdjh, then gives the k-th line in iid order the
// sub-document number djh + "_" + ceil(k / N), N being the setting strdyhs read as a whole number after each line
// of the settings (so a non-integer strdyhs raises the standard conversion error once the first line is numbered; the numbering
// then stays as it was). N of 1 or less puts every line on a sheet of its own. The updates run as one transaction.
// Returns false, having done nothing, when dm.qsplsb is not open or holds no lines: the preview or print
// that called it ends there without a message. Leaves dm.qsplsb reopened on its first row.
bool NumberSubDocuments(TDemoDM &dm, const TGlobal &settings);

// The defaults the entry form shows before staging: an empty 单据张数 becomes "1", an empty 总笔数 the number of
// working lines in dm.qsplsb ("1" when it is not open). The entry page writes them back to Edit53/Edit54.
void FillHeaderDefaults(const TDemoDM &dm, PrintHeaderFields &form);

// Refills the print staging tables from the numbered working lines (FillPrintStaging), as one transaction:
// tb_mxb gets one row per line and tb_khb one header row per sheet, in sheet order, every value as the text the
// templates print ("0.00" money, YYYY-MM-DD dates, the print time, amounts in capital numerals). Every header row
// carries the first line's customer, clerk, date, number and quality, the whole document's totals and the document
// type (djlx, "出库单" or "入库单", from which the templates print their title). The caller
// has numbered the lines and filled the defaults of zjs and zpzs (FillHeaderDefaults). A totalAmount that is not a
// number raises the standard conversion error and leaves the staging as it was. The title and the company's
// telephone and address come from the settings. Closes dm.qkh and dm.qdd so that the report reads the new rows.
void FillPrintStaging(TDemoDM &dm, const TGlobal &settings, const PrintHeaderFields &form);

// What the staging tables hold, for the report: the datasets qkh (qkhdb_s) and qdd (qdddb_s) opened afresh and
// every header row joined to the lines with the same zdjh, lines in the order they were staged. Each line also
// carries zsms, the number of traceability codes of the working line it was staged from, and has its codes beside
// it (xh, zsm, xs, dys, ph, yxrq; the batch and expiry are the code's own, or the line's where it carries none).
// Every header row also names the note's review: fhr the reviewer, fhsj the time, zlzk the goods' condition, each
// empty before the review.
ReportData ReadPrintStaging(TDemoDM &dm);
