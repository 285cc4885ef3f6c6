/*
 * Checks the about dialog in several ways. It tests its title, the texts of its labels, its single
 * default OK button and its icon. It checks that the resolved font can draw every character of
 * each label in the C and zh_CN languages, and that the labels and button fit inside the client
 * area without overlapping. It checks that each of four ways out ends the modal loop, and it saves
 * a screenshot. Each test builds a fresh dialog, and a LanguageScope set first in a loop body
 * decides the language that dialog is built in.
 */
#include "ui/about_dialog.h"

#include <gtest/gtest.h>

#include "resources/app_version.h"
#include "support/language_scope.h"
#include "support/qt_print.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRawFont>
#include <QTimer>

namespace {

// Labels with empty text, such as one holding only a pixmap, are left out, so the list holds just
// the lines a reader sees.
QStringList LabelTexts(const QWidget& dialog) {
    QStringList texts;
    for (auto* label : dialog.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            texts << label->text();
        }
    }
    return texts;
}

TEST(AboutDialogTest, ShowsIconNameVersionAndOkButton) {
    CAboutDialog about;
    EXPECT_EQ(about.windowTitle(), "About Tidewell");
    EXPECT_TRUE(LabelTexts(about).contains(QString("Tidewell version %1").arg(AppVersion())))
        << LabelTexts(about).join(" | ").toStdString();
    // The version line plus one other line of text, and no more.
    EXPECT_EQ(LabelTexts(about).size(), 2);
    auto buttons = about.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "OK");
    EXPECT_TRUE(buttons[0]->isDefault());
    bool hasIcon = false;
    for (auto* label : about.findChildren<QLabel*>()) {
        // At least one label must carry a pixmap, which is the icon.
        hasIcon = hasIcon || !label->pixmap().isNull();
    }
    EXPECT_TRUE(hasIcon);
}

TEST(AboutDialogTest, TextsOfEveryLanguageHaveGlyphsInTheDialogFont) {
    for (const char* locale : {"C", "zh_CN"}) {
        SCOPED_TRACE(locale);
        LanguageScope language{QLocale(locale)};
        CAboutDialog about;
        for (auto* label : about.findChildren<QLabel*>()) {
            const QString text = label->text();
            if (text.isEmpty()) {
                continue;
            }
            // The font that Qt resolved for the dialog must draw every character of the text.
            const QRawFont raw = QRawFont::fromFont(label->font());
            for (QChar c : text) {
                EXPECT_TRUE(raw.supportsCharacter(c))
                    << QFontInfo(label->font()).family().toStdString() << " lacks U+" << std::hex
                    << int(c.unicode());
            }
        }
    }
}

TEST(AboutDialogTest, EveryLanguagesLinesShowWholeBesideTheButtonInsideTheBox) {
    const struct {
        const char* locale;
        // For C the dialog grows past its drawn width; for zh_CN it keeps the 235 by 55
        // dialog-unit width that BaseUnits converts to pixels.
        bool templateWidth;  // the box keeps the width it was drawn with
    } cases[] = {{"C", false}, {"zh_CN", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        LanguageScope language{QLocale(c.locale)};
        CAboutDialog about;
        const QRect inside = about.ClientArea()->rect();
        const QWidget* ok = about.findChild<QPushButton*>();
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(inside.contains(ok->geometry()));
        for (auto* label : about.findChildren<QLabel*>()) {
            if (label->text().isEmpty()) {
                continue;
            }
            SCOPED_TRACE(label->text().toStdString());
            // A size hint wider than the label means the line would be cut.
            EXPECT_LE(label->sizeHint().width(), label->width());
            EXPECT_TRUE(inside.contains(label->geometry()));
            EXPECT_FALSE(label->geometry().intersects(ok->geometry()));
        }
        EXPECT_EQ(about.ClientArea()->width() == about.BaseUnits().ToPixels(0, 0, 235, 55).width(),
                  c.templateWidth);
        // The dialog's width must equal its client area's, with nothing added beside it.
        EXPECT_EQ(about.width(), about.ClientArea()->width());
    }
}

TEST(AboutDialogTest, EveryWayOutEndsTheBox) {
    enum class Way { OkButton, Enter, Escape, CloseBox };
    for (Way way : {Way::OkButton, Way::Enter, Way::Escape, Way::CloseBox}) {
        CAboutDialog about;
        // A zero-delay timer fires only once DoModal's event loop runs, so the action reaches the
        // dialog while it is shown.
        QTimer::singleShot(0, &about, [&] {
            switch (way) {
                case Way::OkButton:
                    about.findChild<QPushButton*>()->click();
                    break;
                case Way::Enter:
                case Way::Escape: {
                    QKeyEvent press(QEvent::KeyPress,
                                    way == Way::Enter ? Qt::Key_Return : Qt::Key_Escape,
                                    Qt::NoModifier);
                    // Keys go to the focused widget when there is one, as a real key press would;
                    // otherwise they go to the dialog.
                    QApplication::sendEvent(about.focusWidget() ? about.focusWidget() : &about,
                                            &press);
                    break;
                }
                case Way::CloseBox:
                    about.close();
                    break;
            }
        });
        about.DoModal();
        // Each way must both return from DoModal and leave the dialog hidden.
        EXPECT_FALSE(about.isVisible());
    }
}

TEST(AboutDialogTest, SavesAScreenshot) {
    CAboutDialog about;
    about.show();
    // The screenshot goes under the build folder that the build passes in as a macro.
    const QString folder = QString(TIDEWELL_BINARY_DIR) + "/screenshots";
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(about.grab().save(folder + "/about_dialog.png"));
}

}  // namespace
