#pragma once

#include <QLocale>
#include <QString>

/// Shows the windows' texts in the first language of `locale.uiLanguages()` that the program has a
/// translation for, or in English (the texts of the code) when English comes first or no listed
/// language has one. Replaces the language chosen by an earlier call. Start-up passes
/// QLocale::system(), the desktop's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
void InstallTranslation(const QLocale& locale);

/// The language whose translation the windows show ("zh_CN"), or an empty text for English.
QString InstalledTranslation();
