// The application shell's services of the execution system: its posting of
// internal messages and procedures to the user-interface thread, and the
// reset commands its internal messages and its quit pass to contexts.
#pragma once

void InstallShellExecServices();
