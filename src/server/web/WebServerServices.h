// Enters the web server in the start-up and shutdown steps, the quit
// sequence and the application properties.
#pragma once

void InstallWebServerServices();
