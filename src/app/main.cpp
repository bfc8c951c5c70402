#include "app/application.h"
#include "app/formdl.h"
#include "app/formmain.h"
#include "app/formmmxg.h"
#include "common/global.h"
#include "data/datamod.h"
#include "data/instancelock.h"
#include "widgets/action.h"
#include "widgets/messages.h"

#include <QTimer>

#include <memory>

int main(int argc, char **argv)
{
    PelloraApplication app(argc, argv);

    InstanceLock lock(TDemoDM::DefaultDatabaseFile());
    if (!lock.acquire()) {
        Messages::show(QStringLiteral("Pellora 已经在使用这个数据库文件，不能再打开第二个。请切换到已打开的 Pellora 窗口。"));
        return 1;
    }

    auto global = std::make_unique<TGlobal>();
    Global = global.get();
    int status = 0;
    {
        TFormmain formmain;
        Formmain = &formmain;
        TDemoDM dm;
        DemoDM = &dm;
        TFormmmxg formmmxg(&formmain);
        Formmmxg = &formmmxg;
        TFormdl formdl(&formmain);
        Formdl = &formdl;

        QTimer::singleShot(0, &formmain, [&formmain] { RunAction([&formmain] { formmain.FormShow(); }); });
        status = app.exec();
        Formdl = nullptr;
        Formmmxg = nullptr;
        Formmain = nullptr;
    }
    // The settings are written at the end of every run, also when the login was left with "退出".
    RunAction([&global] { global->Save(); });
    global.reset();
    return status;
}
