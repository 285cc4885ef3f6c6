#include "ui/translation.h"

#include <QCoreApplication>
#include <QTranslator>
#include <memory>

namespace {

/// Where the build embeds the compiled translations, one "tidewell_<language>.qm" each.
const QString kTranslationFolder = QStringLiteral(":/i18n");

struct InstalledTranslator {
    std::unique_ptr<QTranslator> translator;
    QString language;
};

InstalledTranslator& Current() {
    static InstalledTranslator current;
    return current;
}

/// Whether `language` ("en", "en-GB", "C") is the language the code's texts are written in.
bool IsEnglish(const QString& language) {
    return language == QLatin1String("C") || language == QLatin1String("en") ||
           language.startsWith(QLatin1String("en-")) || language.startsWith(QLatin1String("en_"));
}

}  // namespace

void InstallTranslation(const QLocale& locale) {
    InstalledTranslator& current = Current();
    if (current.translator) {
        QCoreApplication::removeTranslator(current.translator.get());
        current.translator.reset();
        current.language.clear();
    }
    // The languages in the user's order: a translation of a later language never wins over
    // English listed before it, as QTranslator::load(QLocale) would let it.
    for (QString language : locale.uiLanguages()) {
        if (IsEnglish(language)) {
            return;
        }
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        // The language as written, then as language and country: "zh" and "zh_Hans_CN" are
        // "zh_CN". Only exact files: "zh_TW" must not fall back to another script's "zh_CN".
        for (const QString& name : {language, QLocale(language).name()}) {
            auto translator = std::make_unique<QTranslator>();
            const QString file =
                kTranslationFolder + QStringLiteral("/tidewell_") + name + QStringLiteral(".qm");
            if (translator->load(file) && QCoreApplication::installTranslator(translator.get())) {
                current.translator = std::move(translator);
                current.language = name;
                return;
            }
        }
    }
}

QString InstalledTranslation() {
    return Current().language;
}
