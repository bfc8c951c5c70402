/*
 * Wraps one designer template change as a Qt undo command: undo and redo pass the stored before or
 * after template, with the band and element, to the apply callback.
 */
#include "widgets/templateedit.h"

#include <utility>

namespace {
constexpr int MergingId = 1;
}

TemplateEdit::TemplateEdit(const QString &text, const ReportTemplate &before, const ReportTemplate &after,
                           ReportBand::Kind band, int element, const QString &mergeTag, Apply apply)
    : QUndoCommand(text), m_before(before), m_after(after), m_band(band), m_element(element),
      m_mergeTag(mergeTag), m_apply(std::move(apply))
{
}

void TemplateEdit::undo()
{
    m_apply(m_before, m_band, m_element);
}

void TemplateEdit::redo()
{
    m_apply(m_after, m_band, m_element);
}

int TemplateEdit::id() const
{
    return m_mergeTag.isEmpty() ? -1 : MergingId;
}

bool TemplateEdit::mergeWith(const QUndoCommand *other)
{
    const auto *next = static_cast<const TemplateEdit *>(other);
    if (next->m_mergeTag != m_mergeTag || next->m_band != m_band || next->m_element != m_element)
        return false;
    // Keeps its own before and takes the later after, so one undo goes back past every merged
    // change.
    m_after = next->m_after;
    return true;
}
