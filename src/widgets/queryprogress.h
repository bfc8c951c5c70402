#pragma once

class BackgroundRead;
class QWidget;

// What the operator sees while a query runs: for the first half second nothing but the window repainting, then the
// wait box, which counts the rows read so far (or says that the server has not answered yet) and cancels the query.
class QueryProgress
{
public:
    // Waits out the read that starts: returns once it is done (finished, failed or cancelled).
    static void wait(BackgroundRead &read, QWidget *parent);
};
