/*
 * Treats any focus loss except one to another window or to a popup as leaving the field.
 */
#include "master/fieldexit.h"

#include <QFocusEvent>

bool IsFieldExit(const QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}
