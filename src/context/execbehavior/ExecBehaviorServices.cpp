#include "context/execbehavior/ExecBehaviorServices.h"

ExecBehaviorServices& GetExecBehaviorServices() {
    static ExecBehaviorServices s_services;
    return s_services;
}
