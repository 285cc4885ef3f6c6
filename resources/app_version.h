#pragma once

/// The program's version ("1.0"): the project version the build was configured with, the one
/// that --version, the About box and the installable package all show.
const char* AppVersion();
