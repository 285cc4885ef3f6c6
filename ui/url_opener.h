#pragma once

#include <functional>

class QUrl;

/// Opens a URL with the desktop's program for it; returns whether a program took it.
using UrlOpener = std::function<bool(const QUrl& url)>;

/// Opens `url` as QDesktopServices::openUrl does, or hands it to the installed opener (tests
/// record it, so nothing is launched).
bool OpenUrlOnDesktop(const QUrl& url);

/// Installs `opener` (an empty one restores the desktop's) and returns the previous one.
UrlOpener SetUrlOpener(UrlOpener opener);
