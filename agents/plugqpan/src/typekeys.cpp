// The keys, paths, label, flag and modules of the query-technique type.
#include "typeagents/dptypekeys.h"

const QNDPTypeKeys kQNDPTypeKeys = {
    .resourceKey = "QPAN",
    .resourcePath = "|rsc_dp|rsc_qpan|",
    .modules = {"da", "qpan"},
    .moduleLoad = QNDPTypeModuleLoad::kAgentBaseThenBusLoader,
    .componentKey = "DOZUV",
    .clientPath = "|cli_dp|Query Technique",
    .wizardLabel = "&Universe",
    .itemFlag = 1,
};
