// The time from a server's return to the program working again. The benchmark starts a server of its own, stops it
// while a workstation has a note open, confirms a line (the program waits for the server), and starts the server
// again on another thread two seconds later; the figure is the time from the server accepting connections again
// to the line being stored. Beside it, the anchor: the time a fresh connection of its own takes to answer a first
// statement after the same restart.
//
// Usage: bench_reconnect [rounds]

#include "../tests/support/testcluster.h"
#include "../tests/support/testserver.h"

#include "data/datamod.h"
#include "document/noteline.h"
#include "document/workingnote.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
NoteLine Line()
{
    NoteLine line;
    line.djh = QStringLiteral("20240501000001");
    line.khmc = QStringLiteral("人民医院");
    line.drq = QDate(2024, 5, 1);
    line.spmc = QStringLiteral("布洛芬片");
    line.xhgg = QStringLiteral("0.1g");
    line.dw = QStringLiteral("盒");
    line.sl = 1;
    line.djlx = QStringLiteral("出库单");
    return line;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    TestCluster cluster;
    qputenv("PELLORA_TEST_SERVER", cluster.connInfo().toLocal8Bit());
    std::vector<double> program, anchor;
    {
        TestServerDatabase database;
        TDemoDM dm;
        DemoDM = &dm;
        dm.setServer(database.choice());
        dm.OpenConnection();
        WorkingNote note(dm);
        note.AddLine(Line(), QString());
        for (int round = 0; round < rounds; ++round) {
            cluster.stop();
            QElapsedTimer clock;
            clock.start();
            std::atomic<qint64> back{0};
            std::thread start([&] {
                std::this_thread::sleep_for(std::chrono::seconds(2));
                cluster.start();
                back = clock.elapsed();
            });
            note.AddLine(Line(), QString());
            const qint64 done = clock.elapsed();
            start.join();
            program.push_back(double(done - back));

            // The anchor: the same return, met by a fresh connection that tries without pause.
            cluster.stop();
            cluster.start();
            QElapsedTimer fresh;
            fresh.start();
            for (bool answered = false; !answered;) {
                QSqlDatabase db = TestServerDatabase::connect(QStringLiteral("anchor"), database.name);
                QSqlQuery q(db);
                answered = q.exec(QStringLiteral("select count(*) from x_djmxb")) && q.next();
            }
            anchor.push_back(double(fresh.nsecsElapsed()) / 1e6);
            QSqlDatabase::removeDatabase(QStringLiteral("anchor"));
        }
        dm.democnn.close();
        DemoDM = nullptr;
    }
    std::printf("%-34s %10s\n", "after the server's return", "median ms");
    std::printf("%-34s %10.1f\n", "program working again", Median(program));
    std::printf("%-34s %10.1f\n", "anchor: fresh connection answers", Median(anchor));
    std::printf("%-34s %10.1f\n", "ratio", Median(program) / Median(anchor));
    return 0;
}
