// Installs the loader's side of finding VI files into the hooks of the
// linker's file search.
#pragma once

void InstallPanelLoadServices();
