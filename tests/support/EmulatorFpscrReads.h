#pragma once

// Under qemu-ppc, lets the C library's trigonometric functions run (see the source).
// Does nothing on other machines or outside the emulator.
void InstallEmulatorFpscrReads();
