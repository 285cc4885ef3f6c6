/*
 * Opens URLs through QDesktopServices unless a function installed by SetUrlOpener takes them; an
 * empty installed opener means the desktop's.
 */
#include "ui/url_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

UrlOpener& CurrentOpener() {
    static UrlOpener opener;
    return opener;
}

}  // namespace

bool OpenUrlOnDesktop(const QUrl& url) {
    if (const UrlOpener& opener = CurrentOpener()) {
        return opener(url);
    }
    return QDesktopServices::openUrl(url);
}

UrlOpener SetUrlOpener(UrlOpener opener) {
    UrlOpener previous = std::move(CurrentOpener());
    CurrentOpener() = std::move(opener);
    return previous;
}
