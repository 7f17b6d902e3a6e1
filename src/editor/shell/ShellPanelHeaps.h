// The front-panel heaps of this headless target: its VIs get no panel heap
// (the host shows their panels), so no heap holds an object to visit and
// no object has an owner above it.
#pragma once

void InstallShellPanelHeaps();
