#pragma once

#include "common/error.h"
#include "widgets/messages.h"

#include <QObject>

#include <exception>
#include <utility>

// Runs one user action: an error it does not handle ends the action and is shown with its own text;
// the program goes on with the next input.
template<typename F>
void RunAction(F &&action)
{
    try {
        std::forward<F>(action)();
    } catch (const ActionCancelled &) {
        // The operator asked for it; nothing to say.
    } catch (const PelloraError &e) {
        Messages::error(e.message());
    } catch (const std::exception &e) {
        Messages::error(QString::fromLocal8Bit(e.what()));
    }
}

// Connects a signal to a handler of the receiver so that the handler runs as one user action.
template<typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection ConnectAction(Sender *sender, Signal signal, Receiver *receiver, void (Receiver::*handler)())
{
    return QObject::connect(sender, signal, receiver, [receiver, handler] { RunAction([&] { (receiver->*handler)(); }); });
}
