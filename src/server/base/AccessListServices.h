// Enters the access-list compilers in the context layer's services.
#pragma once

void InstallAccessListServices();
