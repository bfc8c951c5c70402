#include "app/application.h"
#include "app/programrun.h"
#include "common/global.h"
#include "data/datamod.h"

int main(int argc, char **argv)
{
    PelloraApplication app(argc, argv);
    return RunProgram(TDemoDM::DefaultDatabaseFile(), TGlobal::DefaultFileName());
}
