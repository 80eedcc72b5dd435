// The keys, paths, label, flag and modules of the stored-procedure type.
#include "typeagents/dptypekeys.h"

const QNDPTypeKeys kQNDPTypeKeys = {
    .resourceKey = "STOX",
    .resourcePath = "|rsc_dp|rsc_stox|",
    .modules = {"stox"},
    .moduleLoad = QNDPTypeModuleLoad::kGroundlibByName,
    .componentKey = "STOXC",
    .clientPath = "|cli_dp|Stored Procedure",
    .wizardLabel = "&Stored Procedure",
    .itemFlag = 1,
};
