#pragma once

#include <QString>

// The settings of the program: texts kept in the INI file beside the executable, read once at start and
// written back at the end of the run (by the program, which shows a failure) and by the settings actions.
class TGlobal
{
public:
    // The supplier's contact telephone: the default company telephone and the tail of the window caption. Shipped as
    // a placeholder in the telephone's format, so that nobody dials a stranger before the company's own is set.
    static const QString SupplierTelephone;

    // The settings file of the running executable: its name with the extension replaced by ".ini", in the data
    // folder.
    static QString DefaultFileName();

    explicit TGlobal(const QString &fileName = DefaultFileName());
    ~TGlobal();

    void Load();
    // Raises PelloraError naming the file when it cannot be written; the values in memory stay.
    void Save();

    QString fileName() const { return m_fileName; }

    // The main window's caption: the program's name, then the company's name and telephone as saved; a value still
    // at its shipped default is the supplier's, not the company's, and is left out.
    QString WindowTitle() const;

    QString str_zg, str_kj, str_skr, str_bt, str_qy;
    QString strdyf, strdyfs1, strdyfs2;
    QString str_gsmc, str_gsdh, str_gsdz;
    QString str_ywy, strjwh, strpzwj;
    QString stra4, strdyhs, stra43, strqyjy;
    // Days ahead that the expiry watch looks.
    QString strxqts;
    // "Y" when every package of an outbound note must be scanned ("出库必须扫码").
    QString strbxsm;
    // "Y": every operator may key inbound notes and opening stock, not only the super-user.
    QString strrkd;
    // Years a saved note is kept before it may be cleared ("单据保存年限"), a whole number as text.
    QString strbcnx;
    // strbcnx as a number; a text that is no positive whole number reads as the default, 5.
    int retentionYears() const;
    // "Y": an outbound line is checked against its customer's licences and business scope ("销售前审核资质"),
    // and with strzzts "Y" a failed check only asks instead of refusing ("资质不符时仅提示").
    QString strshzz, strzzts;
    // "Y": an outbound note is printed for delivery only once it is reviewed ("出库必须复核").
    QString strbxfh;
    // "Y": shipping a batch while one that expires sooner still has stock asks first ("近效期先出").
    QString strjxqxc;
    // Days before its expiry within which shipping a batch asks ("近效期销售提示天数"), a whole number as text; 0 asks
    // nothing.
    QString strjxts;
    // strjxts as a number; a text that is no whole number from 0 reads as the default, 90.
    int nearExpiryDays() const;

private:
    QString m_fileName;
};

// The settings of the running program.
extern TGlobal *Global;
