#pragma once

#include "document/reportdata.h"
#include "print/reporttemplate.h"

#include <QDialog>

class DesignCanvas;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QToolButton;
class QTreeWidgetItem;
class QUndoStack;

// The template designer: the bands and their elements in a tree, the selected one's properties to edit, and the
// first sheet of the current staging rendered live with the template as it stands, on which elements are picked,
// dragged and resized. Every change can be undone and redone (Ctrl+Z, Ctrl+Y). "保存" writes the template file;
// "关闭" (or Esc) asks to save changes not yet saved.
class ReportDesignerDialog : public QDialog
{
    Q_OBJECT

public:
    ReportDesignerDialog(const QString &templateFile, const ReportTemplate &report, const ReportData &data,
                         QWidget *parent = nullptr);

    bool isModified() const;

    void reject() override;

private:
    void tvBandsCurrentItemChanged();
    void PropertyChanged();
    void BandHeightChanged();
    void btnAddTextClick();
    void btnDeleteClick();
    void btnSaveClick();
    void CanvasPicked(ReportBand::Kind kind, int element);
    void CanvasDragged(const QPointF &deltaMm, bool resize);
    void CanvasDragFinished();
    void CanvasNudged(const QPointF &stepMm, bool resize);

    // Records the change from before to the template as it now stands, already shown, on the undo stack.
    void pushEdit(const QString &text, const ReportTemplate &before, ReportBand::Kind kind, int element,
                  const QString &mergeTag = QString());
    // Undo and redo: the template replaced as a whole and the band or element selected.
    void applyTemplate(const ReportTemplate &report, ReportBand::Kind kind, int element);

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
    bool m_updating = false;
    // A change being recorded is already in the template and the editors.
    bool m_pushing = false;
    // The template as it was when the mouse went down on the page.
    ReportTemplate m_dragStart;
    QUndoStack *m_undo;

    QTreeWidget *tvBands;
    QDoubleSpinBox *spBandHeight;
    QLineEdit *edText;
    QLineEdit *edWhen;
    QDoubleSpinBox *spX, *spY, *spWidth, *spHeight, *spFontSize, *spLineWidth;
    QCheckBox *cbBold, *cbWrap, *cbShrink;
    QComboBox *cbAlign;
    // The fields a text may print, inserted into the content where its cursor stands.
    QComboBox *cbField;
    QCheckBox *cbBorderLeft, *cbBorderTop, *cbBorderRight, *cbBorderBottom;
    QPushButton *btnAddText, *btnDelete, *btnSave, *btnClose;
    QToolButton *btnUndo, *btnRedo;
    DesignCanvas *lblPreview;
};
