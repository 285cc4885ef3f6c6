#pragma once

#include <QString>
#include <string>

// The program keeps texts as byte strings in the locale's encoding (UTF-8 on the desktops it
// runs on); Qt's widgets take QString. These two convert at that boundary, keeping every byte.

/// The QString that `text`'s bytes encode, NUL bytes included.
QString FromBytes(const std::string& text);

/// The bytes that encode `text`.
std::string ToBytes(const QString& text);
