// What the project libraries install into the layers below at start-up.
#pragma once

// The execution system's question before a VI runs, and what the VI
// objects ask of their library.
void InstallProjectLibraryServices();
