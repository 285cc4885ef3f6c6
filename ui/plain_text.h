#pragma once

#include <QString>

/// `text` as Qt's tooltips and notifications show it without reading it as markup: text that
/// Qt would take for rich text (a server's reply holding "<b>" or "<img ...>", say) comes back
/// as escaped HTML that shows exactly the characters of `text`, line breaks kept; any other
/// text comes back as it is.
QString PlainTextForDisplay(const QString& text);
