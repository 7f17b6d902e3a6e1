// The application shell's services of the execution system: its posting of
// internal messages and procedures to the user-interface thread.
#pragma once

void InstallShellExecServices();
