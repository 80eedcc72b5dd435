// The keys, paths, label, flag and modules of the free-hand SQL type.
#include "typeagents/dptypekeys.h"

const QNDPTypeKeys kQNDPTypeKeys = {
    .resourceKey = "FRHD",
    .resourcePath = "|rsc_dp|rsc_frhdx|",
    .modules = {"frhdx"},
    .moduleLoad = QNDPTypeModuleLoad::kGroundlibByName,
    .componentKey = "FRHDC",
    .clientPath = "|cli_dp|Free Hand SQL",
    .wizardLabel = "&Freehand SQL",
    .itemFlag = 0,
};
