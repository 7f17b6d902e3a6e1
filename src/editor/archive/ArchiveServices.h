// Installs the archive operations into the hooks of the lower layers (the
// shell's table, the support-library bridges) and reads the cache's setting.
#pragma once

void InstallArchiveServices();
