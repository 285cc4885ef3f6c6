#pragma once

#include <QLocale>

/// Shows the windows in the language of `locale`, chosen as start-up chooses it, while it lives,
/// and in English afterwards.
class LanguageScope {
public:
    explicit LanguageScope(const QLocale& locale);
    ~LanguageScope();
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;
};
