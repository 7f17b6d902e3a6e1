// The host-target protocol's services to the layers below: installed by the
// engine's start-up.
#pragma once

void InstallRemoteServices();

