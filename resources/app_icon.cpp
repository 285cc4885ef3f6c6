#include "resources/app_icon.h"

#include <QString>

// The compiled resource lives in a static library: naming its initialiser here makes the linker
// keep it. Q_INIT_RESOURCE must stand outside any namespace.
static void InitIconResource() {
    Q_INIT_RESOURCE(tidewell);
}

QIcon LoadAppIcon() {
    InitIconResource();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QString(":/icons/tidewell-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}
