#include "widgets/numerickeyfilter.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

bool NumericKeyFilter(QChar key)
{
    const char16_t c = key.unicode();
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == u'\b';
}

NumericKeyFilterObject::NumericKeyFilterObject(QObject *parent) : QObject(parent) {}

bool NumericKeyFilterObject::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Pasting would bring in any text at all.
        if (key->matches(QKeySequence::Paste))
            return true;
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete:
        case Qt::Key_Escape:
            return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return true;
        default:
            break;
        }
        // The field's own editing keys (Ctrl+A, Ctrl+Z, Ctrl+C, word moves) type nothing.
        if (key->modifiers() & Qt::ControlModifier)
            return false;
        // Keys without text (arrows, Home, End, Shift-selection) pass; a key with text passes only when all of it
        // does.
        for (const QChar c : key->text()) {
            if (!NumericKeyFilter(c))
                return true;
        }
        return false;
    }
    if (event->type() == QEvent::InputMethod) {
        // Text composed by an input method arrives without key presses; it is filtered the same way.
        auto *input = static_cast<QInputMethodEvent *>(event);
        const QString committed = input->commitString();
        QString kept;
        for (const QChar c : committed) {
            if (NumericKeyFilter(c))
                kept += c;
        }
        if (kept != committed)
            input->setCommitString(kept, input->replacementStart(), input->replacementLength());
    }
    return QObject::eventFilter(watched, event);
}
