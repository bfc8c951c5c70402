#pragma once

#include "data/connection.h"

// Runs the statements of one action as a whole: either every row it writes is stored, or, when any step raises
// an error, none is. The error then goes on to the action's caller.
template<typename F>
void InTransaction(Connection &connection, F &&steps)
{
    connection.beginTransaction();
    try {
        steps();
    } catch (...) {
        connection.rollback();
        throw;
    }
    connection.commit();
}
