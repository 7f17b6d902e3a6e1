// What the VI flex layer installs at start-up: the packet check of the
// support library's flexible data and the VI flex form of variants.
#pragma once

void InstallVIFlexServices();
