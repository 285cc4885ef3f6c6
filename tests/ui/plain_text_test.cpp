/*
 * Checks PlainTextForDisplay: text that Qt would guess is rich must read back as exactly its own
 * characters once rendered as HTML, and text that Qt already takes as plain must come back
 * unchanged.
 */
#include "ui/plain_text.h"

#include <gtest/gtest.h>

#include <QTextDocument>

namespace {

TEST(PlainTextTest, ServerTextThatLooksLikeMarkupShowsAsItsOwnCharacters) {
    const char* texts[] = {
        "Error: Login refused by 127.0.0.1: 530 <b>no</b>",
        "<img src=\"http://example.com/x.png\"> 550 denied",
        "Last update 03:00:00: Error: <a href=\"x\">a</a>\nNext update: Mon 14 Dec 03:00:00",
    };
    for (const char* text : texts) {
        const QString original = QString::fromUtf8(text);
        ASSERT_TRUE(Qt::mightBeRichText(original)) << text;
        const QString shown = PlainTextForDisplay(original);
        QTextDocument document;
        // Rendering the result as HTML and reading back its plain text shows that the tags were
        // escaped rather than dropped or acted on.
        document.setHtml(shown);
        EXPECT_EQ(document.toPlainText().toStdString(), text);
        // Escaped, the tag can appear only in entity form, so a literal "<b>" left in the result
        // means it was not escaped.
        EXPECT_FALSE(shown.contains(QStringLiteral("<b>"))) << shown.toStdString();
    }
    // Text Qt shows as plain already stays exactly as it is.
    const QString plain = QStringLiteral("Error: 550 Permission denied & refused");
    ASSERT_FALSE(Qt::mightBeRichText(plain));
    EXPECT_EQ(PlainTextForDisplay(plain), plain);
}

}  // namespace
