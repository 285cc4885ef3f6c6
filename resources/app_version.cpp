#include "resources/app_version.h"

// The build passes the project version to this one file, so that a new version recompiles
// nothing else.
#ifndef TIDEWELL_VERSION
#error "TIDEWELL_VERSION must be set by the build"
#endif

const char* AppVersion() {
    return TIDEWELL_VERSION;
}
