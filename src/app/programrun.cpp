#include "app/programrun.h"

#include "app/formdl.h"
#include "app/formmain.h"
#include "app/formmmxg.h"
#include "common/global.h"
#include "common/leftovers.h"
#include "data/databasefile.h"
#include "data/datamod.h"
#include "data/instancelock.h"
#include "data/serverchoice.h"
#include "widgets/action.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QTimer>

#include <memory>

int RunProgram(const QString &databaseFile, const QString &settingsFile)
{
    // Several workstations share a server database; the database file and its folder belong to one running copy.
    const ServerChoice server = ServerChoice::FromSettings(settingsFile);
    InstanceLock lock(databaseFile);
    if (!server.chosen()) {
        if (!lock.acquire()) {
            Messages::show(lock.refusal());
            return 1;
        }
        // With the folder to itself, the program clears what a run killed in the middle of a write left there.
        RemoveRestoreLeftovers(databaseFile);
        RemoveInterruptedWrites(settingsFile);
    }

    auto global = std::make_unique<TGlobal>(settingsFile);
    Global = global.get();
    auto dm = std::make_unique<TDemoDM>();
    dm->setDatabaseFile(databaseFile);
    dm->setServer(server);
    DemoDM = dm.get();
    // The windows are freed before the data module: the main window's grids show its queries up to their end.
    auto formmain = std::make_unique<TFormmain>(*dm, *global);
    Formmain = formmain.get();
    auto formmmxg = std::make_unique<TFormmmxg>(*dm, formmain.get());
    Formmmxg = formmmxg.get();
    auto formdl = std::make_unique<TFormdl>(*dm, formmain.get());
    Formdl = formdl.get();

    QTimer::singleShot(0, formmain.get(), [main = formmain.get()] { RunAction([main] { main->FormShow(); }); });
    const int status = QApplication::exec();

    Formdl = nullptr;
    formdl.reset();
    Formmmxg = nullptr;
    formmmxg.reset();
    Formmain = nullptr;
    formmain.reset();
    dm.reset();
    // The settings are written at the end of every run, also when the login was left with "退出".
    RunAction([&global] { global->Save(); });
    global.reset();
    return status;
}
