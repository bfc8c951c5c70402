/*
 * A key filter on a line edit that recognises the group separator. At ShortcutOverride it claims
 * the key so that no shortcut fires, and at KeyPress it inserts ShownGroupSeparator() instead. All
 * other keys reach the line edit unchanged.
 */
#include "widgets/scanfield.h"

#include "common/tracecode.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
bool IsGroupSeparator(const QKeyEvent *key)
{
    if (key->text() == QString(QChar(0x1D)))
        return true;
    // Ctrl+] counts only without Alt or Meta, so Ctrl+Alt+] passes through.
    return key->key() == Qt::Key_BracketRight && (key->modifiers() & Qt::ControlModifier)
           && !(key->modifiers() & (Qt::AltModifier | Qt::MetaModifier));
}

class GroupSeparatorKeys : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (IsGroupSeparator(key)) {
                // Claimed before any shortcut, then typed as the stand-in.
                if (event->type() == QEvent::ShortcutOverride)
                    event->accept();
                else
                    static_cast<QLineEdit *>(watched)->insert(ShownGroupSeparator());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void TakesGroupSeparator(QLineEdit *field)
{
    // Parented to the field, the filter is deleted with it.
    field->installEventFilter(new GroupSeparatorKeys(field));
}
