#include "widgets/numerickeyfilter.h"

#include <algorithm>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

bool NumericKeyFilter(QChar key)
{
    const char16_t c = key.unicode();
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == u'\b';
}

bool NumericPaste(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), NumericKeyFilter);
}

NumericKeyFilterObject::NumericKeyFilterObject(QObject *parent) : QObject(parent) {}

bool NumericKeyFilterObject::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Pasting passes only what typing would.
        if (key->matches(QKeySequence::Paste))
            return !NumericPaste(QGuiApplication::clipboard()->text());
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
    // The other ways text comes in: the X selection by the middle button, and dropping.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton)
        return !NumericPaste(QGuiApplication::clipboard()->text(QClipboard::Selection));
    if (event->type() == QEvent::Drop)
        return !NumericPaste(static_cast<QDropEvent *>(event)->mimeData()->text());
    if (event->type() == QEvent::ContextMenu) {
        // The field's own menu, its 粘贴 offered under the same rule as the keys.
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (!edit)
            return false;
        QMenu *menu = edit->createStandardContextMenu();
        // The menu's 粘贴 is the action that pastes into the field (its caption is translated and its name not set
        // by every Qt version).
        for (QAction *action : menu->actions()) {
            if (QObject::disconnect(action, SIGNAL(triggered()), edit, SLOT(paste()))) {
                action->setEnabled(action->isEnabled() && NumericPaste(QGuiApplication::clipboard()->text()));
                QObject::connect(action, SIGNAL(triggered()), edit, SLOT(paste()));
            }
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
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
