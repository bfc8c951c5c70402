#pragma once

class QEvent;

// True when the event is a field being left for another control of its window, the moment its Exit handler
// runs. Switching to another window or opening a popup does not leave the field.
bool IsFieldExit(const QEvent *event);
