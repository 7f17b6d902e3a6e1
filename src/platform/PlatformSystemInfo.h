// What the operating system tells about itself.
#pragma once

extern "C" {

// The operating system's version text: the kernel release here ("6.1.0-18-amd64"); empty when
// the system does not say. The text lives as long as the process.
char const* getOSVersionString(void);

}  // extern "C"
