/*
 * Installs the given locale's translation for a scope, and English again on destruction.
 */
#include "support/language_scope.h"

#include "ui/translation.h"

LanguageScope::LanguageScope(const QLocale& locale) {
    InstallTranslation(locale);
}

LanguageScope::~LanguageScope() {
    InstallTranslation(QLocale(QLocale::English));
}
