// The keys, paths, label, flag and modules of the personal-data type.
#include "typeagents/dptypekeys.h"

const QNDPTypeKeys kQNDPTypeKeys = {
    .resourceKey = "PRSN",
    .resourcePath = "|rsc_dp|rsc_prsn|",
    .modules = {"pdx"},
    .moduleLoad = QNDPTypeModuleLoad::kGroundlibByName,
    .componentKey = "PRSNC",
    .clientPath = "|cli_dp|cli_prsn|",
    .wizardLabel = "&Personal data",
    .itemFlag = 0,
};
