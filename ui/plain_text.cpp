/*
 * Escapes text that Qt would read as markup, keeping line breaks.
 */
#include "ui/plain_text.h"

#include <QTextDocument>

QString PlainTextForDisplay(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}
