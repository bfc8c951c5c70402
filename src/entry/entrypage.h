#pragma once

#include <QHash>
#include <QWidget>

#include <functional>

#include "document/batchstock.h"
#include "document/printstaging.h"
#include "document/noteline.h"
#include "document/workingnote.h"
#include "widgets/formfields.h"

class DateField;
class DbGrid;
class FieldButton;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Query;
class TDemoDM;
class TGlobal;

// The page "单据录入": one document is keyed here, a header and line by line the products delivered. Every
// confirmed line goes at once into the working table x_djmxlsb; the whole document reaches the saved tables only
// by "保存整张单据".
class EntryPage : public QWidget
{
    Q_OBJECT

public:
    // Which fields loading a saved document fills.
    enum class FieldSet { Full, Short };

    // The page works on the data module and the settings it is given; the module's connection is opened later,
    // after the login.
    EntryPage(TDemoDM &dm, TGlobal &settings, QWidget *parent = nullptr);

    // Where the page reads the line clicked last, in its grid or on another page: the main window keeps it.
    void ReadSelectedLineFrom(std::function<int()> selectedLine);

    // The start of the run after the login: a new document (which empties the working table of lines left by an
    // earlier run), the expiry date today, no quality, the operator as clerk, the lists filled.
    void StartUp();

    // The status bar's four panels: "总数量", the total quantity, "总金额", the total amount.
    QString sb1Panel(int index) const;

    // The shared steps: totals into the status bar, and the grid reloaded with the newest line selected.
    void RefreshTotals();
    void ReloadWorkingLines();

    // The approval number list, the warehouse lists and the clerk list, read again after they change.
    void LoadApprovalNumbers();
    void LoadWarehouses();
    void LoadClerks();

    void BitBtn1Click();   // "重填一行"
    void comjeClick();     // amount := price × quantity
    void BitBtn6Click();   // date picker of the document date
    void BitBtn37Click();  // date picker of the expiry date
    void BitBtn7Click();   // customer lookup
    void BitBtn8Click();   // product lookup
    void BitBtn36Click();  // manufacturer lookup
    void BitBtn51Click();  // batch lookup
    void BitBtn5Click();   // "输入完一行确定"
    void DBGrid1CellClick();
    void DBGrid1DblClick();
    void BitBtn12Click();  // the line modification dialog
    void BitBtn13Click();  // "删除一行"
    void btnZsmClick();    // "扫描追溯码" of the selected line
    void BitBtn2Click();   // "保存整张单据"
    // Saves the note as "保存整张单据" does; false when there was nothing to save or the operator kept it back.
    bool SaveNote();
    void BitBtn4Click();   // "删除整张单据"
    void BitBtn9Click();   // "新增一张单据"
    void BitBtn10Click();  // "前一张单据"
    void BitBtn11Click();  // "后一张单据"
    // Loads the saved note number into the working table and the form; when the load fails, both stay as they were.
    void LoadSavedDocument(const QString &number, FieldSet fields);
    // "修改/重打印" of the detail query: a new document that takes the saved note of savedLine, the form showing
    // that line's header; a note keyed before is asked about first.
    void ReopenSavedDocument(const Query &savedLine);
    // The type radio buttons follow a loaded line's type; any other value leaves them as they are.
    void SelectDocumentType(const QString &djlx);
    // Whether the note may be saved or deleted: an inbound note only by an operator with the inbound right; says
    // why not.
    bool MayWrite();
    void BitBtn3Click();   // "打印预览"
    void prtClick();       // direct print, run by saving when the setting strdyf is "Y"
    void PrintKeyed();     // its key: the note on the form printed as the preview would show it
    void BitBtn31Click();  // "报表设计"
    // "出库复核": the saved note on the form reviewed by an employee other than its clerk.
    void BitBtnCkfhClick();
    // Lines confirmed, changed or deleted, or codes scanned, since the note was started, loaded or saved, with lines
    // left to lose.
    bool HasUnsavedLines() const;
    // Before the form leaves its note (a new note, browsing, another note reopened, closing): with unsaved lines
    // the operator saves them, drops them or stays. False when the form is to stay on the note.
    bool NoteMayBeLeft();
    // A note saved elsewhere took number: an empty form that offers it draws the next free one.
    void NumberTaken(const QString &number);
    // An empty form still on the number it was offered takes the next free one, which other workstations may have
    // moved on since; a number the clerk browsed to stays.
    void FollowFreeNumber();
    // Numbers the working lines into sheets, the first step of the preview and the print (no button of its own);
    // false when there are none, which ends the preview or print quietly.
    bool btnfhClick();

    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox15;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QLineEdit *Edit6, *Edit7, *Edit8, *Edit9, *Edit10;
    QLineEdit *Edit32, *Edit33, *Edit36, *Edit37;
    // The hint about the expiry date of the line confirmed last.
    QLabel *lblXqts;
    QLineEdit *Edit51, *Edit52, *Edit53, *Edit54, *Edit55, *Edit56, *Edit58, *Edit59, *Edit60;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox4, *ComboBox5, *ComboBox6, *ComboBox8, *ckmc;
    QRadioButton *rrb7, *rrb8;
    DbGrid *DBGrid1;
    QFrame *Panel1;
    QPushButton *BitBtn3, *BitBtn9, *BitBtn2, *BitBtn4, *BitBtn10, *BitBtn11, *BitBtn31, *BitBtnCkfh;
    QPushButton *BitBtn5, *BitBtn1, *BitBtn13, *BitBtn12, *comje, *prt, *btnZsm;
    QPushButton *BitBtn6, *BitBtn37, *BitBtn7, *BitBtn8, *BitBtn36, *BitBtn51;
    QFrame *sb1;

    // The header fields and the line fields, each with the column of a note line it holds.
    const FormFields &headerFields() const { return m_headerFields; }
    const FormFields &lineFields() const { return m_lineFields; }
    // The fields a saved header fills and a save reads: its hidden fields, the clerk, the salesman and the
    // storage box.
    const FormFields &savedHeaderFields() const { return m_savedHeaderFields; }

signals:
    // A click on a working line: its iid.
    void lineSelected(int iid);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The form is built in entryform.cpp.
    void buildHeader();
    void buildLine();
    void buildGrid();
    void buildStatusBar();
    void connectHandlers();

    WorkingNote Working() const;

    // The customer and product lookups; false when they found nothing and moved the focus themselves.
    bool CustomerLookup();
    void ProductLookup();
    void EnterPressed(QObject *field);

    void LoadEmployees();
    void LoadUnits();
    // The grid shows the working lines' query.
    void ShowWorkingLines();
    // The form part of a new document: lists, number, date and the header and line fields emptied.
    void NewDocumentForm();
    // The number field shows the next free number of today.
    void OfferNewNumber();
    // Shows a loaded note: the number, the fields of the set and the saved header (empty without one), the totals.
    void ShowLoaded(const WorkingNote::Loaded &loaded, FieldSet fields);
    // A line with the form's header fields and type; raises PelloraError on a bad date.
    NoteLine HeaderOfLine() const;
    QString DocumentType() const;
    void setSb1Panel(int index, const QString &text);
    // Price and quantity read "0" and the amount is empty, as after every reset.
    void EmptyPriceQuantityAndAmount();
    // A printed note needs its date, number and customer; the first missing one is said.
    bool PrintHeaderFilled();
    // Where "出库必须复核" is set, an outbound note prints only once it is reviewed; says so where it is not.
    bool ReviewedForPrint();
    // The header fields the print staging reads, with the defaults of the sheet and line counts shown on the form.
    PrintHeaderFields PrintFieldsWithDefaults();
    // The sheet count (sum of package counts) and the line count after the lines changed.
    void RefreshLineCounts();
    // The line fields from the current working line.
    void ShowLineFields();
    // Every line field emptied, as a loaded note starts; the quality reads "合格" as after a reset.
    void EmptyLineFields();
    // The product now on the form is another than the one whose batch and expiry the form holds: both go.
    void ForgetBatchOfAnotherProduct();
    // The action keys: each shown on its button and in its tooltip, live while the focus is on the page.
    void connectKeys();
    // The form shows by caption and colour that an inbound note is keyed.
    void ShowDocumentType();
    // The line's expiry date, as the clerk gave it, against the watched days: an expired batch going out is asked
    // about, one near its date gets a hint; the untouched start-up default gets neither. False when the operator
    // keeps the line back.
    bool ExpiryAccepted();
    // "出库必须扫码" is set and the note goes out.
    bool MustScan() const;
    // What shipping a batch is asked about, as the settings say.
    BatchStock::Rules BatchRules() const;
    // An outbound line of a product with batch stock is offered the batches it may take, nearest expiry first; the
    // one picked fills batch and expiry. False, nothing shown, for any other line.
    bool OfferBatches();
    // Whether outbound lines are checked against the customer's licences and business scope.
    bool ChecksLicences() const;
    // A failed licence check: refused with its sentence, or, where the settings only warn, asked (default No).
    bool LicenceRefusalAccepted(const QString &refusal);
    // The licence check of a line about to be confirmed; a hint for a product without a category.
    bool LicencesAccepted(const NoteLine &line);
    // Lines whose codes do not stand for their quantity are asked about before a save, or refuse it where every
    // package must be scanned. False when the note is not to be saved.
    bool CodesAccepted();

    TDemoDM &m_dm;
    TGlobal &m_settings;
    std::function<int()> m_selectedLine = [] { return 0; };
    FormFields m_headerFields;
    FormFields m_lineFields;
    FormFields m_savedHeaderFields;
    // The totals' captions and values, then a notice of the last save.
    QLabel *sb1Panels[5];
    // The saved note the form loaded or saved itself: saving replaces it. A new note never replaces another
    // workstation's.
    QString m_loadedNumber;
    // The next free number a new form was given, and the number under which the note on the form was last
    // previewed or printed (a sheet or a PDF may carry it).
    QString m_offeredNumber;
    QString m_printedNumber;
    bool m_unsaved = false;
    // The product whose batch and expiry date the line fields hold: the line confirmed or shown last.
    NoteLine m_batchOf;
    DateField *m_documentDate = nullptr;
    DateField *m_expiryDate = nullptr;
    FieldButton *m_customerButton = nullptr;
    FieldButton *m_productButton = nullptr;
    FieldButton *m_manufacturerButton = nullptr;
    // Where Enter moves the focus from each field that simply passes it on.
    QHash<QObject *, QWidget *> m_enterOrder;
    // The address before the operator's latest edit: typing takes it to at most 254 GBK bytes.
    QString m_address;
};
