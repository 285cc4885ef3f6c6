#pragma once

#include <QString>

/// String resource 101: the About item of the main window's menu.
inline constexpr int kAboutMenuString = 101;
/// String resource 103: the message shown when the network layer cannot start.
inline constexpr int kSocketsFailedString = 103;

/// The text of string resource `id`; an empty text when there is no such string.
QString LoadResourceString(int id);
