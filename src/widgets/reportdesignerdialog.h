#pragma once

#include "print/reportdata.h"
#include "print/reporttemplate.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The template designer: the bands and their elements in a tree, the selected one's properties to edit, and the
// first sheet of the current staging rendered live with the template as it stands. "保存" writes the template
// file; "关闭" (or Esc) asks to save changes not yet saved.
class ReportDesignerDialog : public QDialog
{
    Q_OBJECT

public:
    ReportDesignerDialog(const QString &templateFile, const ReportTemplate &report, const ReportData &data,
                         QWidget *parent = nullptr);

    bool isModified() const { return m_modified; }

    void reject() override;

private:
    void tvBandsCurrentItemChanged();
    void PropertyChanged();
    void BandHeightChanged();
    void btnAddTextClick();
    void btnDeleteClick();
    void btnSaveClick();

    void fillTree();
    void showProperties();
    void refreshPreview();
    QString itemCaption(const ReportElement &element) const;
    // The selected band and element (-1 when a band itself is selected); false when nothing is selected.
    bool selection(ReportBand::Kind &kind, int &element) const;
    void select(ReportBand::Kind kind, int element);

    QString m_file;
    ReportTemplate m_report;
    ReportData m_preview;
    bool m_modified = false;
    bool m_updating = false;

    QTreeWidget *tvBands;
    QDoubleSpinBox *spBandHeight;
    QLineEdit *edText;
    QLineEdit *edWhen;
    QDoubleSpinBox *spX, *spY, *spWidth, *spHeight, *spFontSize, *spLineWidth;
    QCheckBox *cbBold, *cbWrap, *cbShrink;
    QComboBox *cbAlign;
    QCheckBox *cbBorderLeft, *cbBorderTop, *cbBorderRight, *cbBorderBottom;
    QPushButton *btnAddText, *btnDelete, *btnSave, *btnClose;
    QLabel *lblPreview;
};
