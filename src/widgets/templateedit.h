#pragma once

#include "print/reporttemplate.h"

#include <QUndoCommand>

#include <functional>

// One change of the template in the designer, undone and redone as a whole: the template before and after it and
// the band or element it concerned, which is selected again. Successive changes of the same kind to the same
// element (typing in one field, one arrow key after another) merge into one.
class TemplateEdit : public QUndoCommand
{
public:
    // Puts a template into the designer and selects the band (element -1) or element.
    using Apply = std::function<void(const ReportTemplate &, ReportBand::Kind, int)>;

    // mergeTag empty: the change never merges.
    TemplateEdit(const QString &text, const ReportTemplate &before, const ReportTemplate &after,
                 ReportBand::Kind band, int element, const QString &mergeTag, Apply apply);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

private:
    ReportTemplate m_before, m_after;
    ReportBand::Kind m_band;
    int m_element;
    QString m_mergeTag;
    Apply m_apply;
};
