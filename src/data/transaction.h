#pragma once

#include "data/connection.h"

// Runs the statements of one action as a whole: either every row it writes is stored, or, when any step raises
// an error, none is. The error then goes on to the action's caller. A connection to the server lost on the way is
// made again and the steps are run again when, and only when, nothing of them was stored (see
// Connection::runTransaction).
template<typename F>
void InTransaction(Connection &connection, F &&steps)
{
    connection.runTransaction(steps);
}
