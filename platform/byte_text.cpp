/*
 * Converts between the program's locale-encoded byte strings and Qt's QString, passing explicit
 * lengths both ways so embedded NUL bytes survive.
 */
#include "platform/byte_text.h"

#include <QByteArray>

QString FromBytes(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToBytes(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
