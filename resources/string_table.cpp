/*
 * Maps string resource numbers to their English texts; QT_TRANSLATE_NOOP marks each text for
 * extraction but returns it untranslated.
 */
#include "resources/string_table.h"

#include <QtGlobal>

#include "resources/resource_ids.h"

std::string LoadResourceString(int id) {
    switch (id) {
        case IDS_ABOUTBOX:
            return QT_TRANSLATE_NOOP("StringTable", "&About Tidewell...");
        case IDS_SOCKETS_INIT_FAILED:
            return QT_TRANSLATE_NOOP("StringTable", "Windows sockets initialization failed.");
        default:
            // An unknown number yields an empty string rather than an error.
            return {};
    }
}
