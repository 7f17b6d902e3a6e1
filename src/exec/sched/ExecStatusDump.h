// The status of the execution systems as text: per run queue its flags and
// counts, its contexts that run or have a thread, and its queued and
// resting elements with their VIs' names. Addresses print as 0x and the
// printf engine's 64-bit hexadecimal form, 16 digits (8 on a 32-bit build).
#pragma once

#include <string>

std::string ExecStatusText();
// The same, one debug-stream report a line.
void DumpExecStatus();
