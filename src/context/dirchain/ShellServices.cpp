#include "context/dirchain/ShellServices.h"

ShellServices& GetShellServices() {
    static ShellServices s_services;
    return s_services;
}
