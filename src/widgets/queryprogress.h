#pragma once

class BackgroundRead;
class QWidget;

// What the operator sees while a query runs: for the first half second nothing but the window repainting, then a
// dialog that counts the rows read so far and can cancel the query.
class QueryProgress
{
public:
    // Waits out the read that starts: returns once it is done (finished, failed or cancelled).
    static void wait(BackgroundRead &read, QWidget *parent);
};
