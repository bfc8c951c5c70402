#include "app/application.h"
#include "app/programrun.h"
#include "common/datafolder.h"
#include "common/error.h"
#include "common/global.h"
#include "data/datamod.h"
#include "widgets/messages.h"

int main(int argc, char **argv)
{
    PelloraApplication app(argc, argv);
    // An installed program's first start makes the user's data folder from the delivered files.
    try {
        DataFolder::Prepare();
    } catch (const PelloraError &e) {
        Messages::show(e.message());
        return 1;
    }
    return RunProgram(TDemoDM::DefaultDatabaseFile(), TGlobal::DefaultFileName());
}
