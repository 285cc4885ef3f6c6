/*
 * Checks which language the real windows and message boxes use, in this process and in a fresh
 * process started with a chosen desktop locale. TextsShown builds a real main window and About box
 * and gathers their visible texts into a ShownTexts, which ExpectShown compares field by field
 * with English() or Chinese(). For the desktop case, FollowsTheDesktopLanguageAtStartUp reruns
 * this test binary with a filtered environment, filtered to ReportsTheLanguageOfTheDesktop, which
 * only runs when kReportVariable is set and prints two of the texts for the parent to search.
 */
#include "ui/translation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <iostream>

#include "resources/app_version.h"
#include "resources/resource_ids.h"
#include "support/language_scope.h"
#include "support/message_box_recorder.h"
#include "support/qt_print.h"
#include "support/run_program.h"
#include "support/temporary_directory.h"
#include "ui/about_dialog.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"

namespace {

/// The texts the About item and the About box show in one language.
struct ShownTexts {
    QString aboutItem;
    QString title;
    QString nameLine;
    QString secondLine;
    QString okButton;
};

// Built in the field order of ShownTexts, with the version taken from AppVersion() so the name
// line matches whatever build runs.
ShownTexts English() {
    return {"&About Tidewell...", "About Tidewell",
            QString("Tidewell version %1").arg(AppVersion()),
            "Scheduled web page update and upload tool", "OK"};
}

ShownTexts Chinese() {
    return {"关于 Tidewell(&A)...", "关于 Tidewell", QString("Tidewell %1 版").arg(AppVersion()),
            "网页定时更新与上传工具", "确定"};
}

/// What the real window's About item and a real About box show now.
ShownTexts TextsShown() {
    // Each call gets a new empty working directory, left again when the scopes end on return.
    TemporaryDirectory directory;
    CurrentDirectoryScope inDirectory{directory.path()};
    ShownTexts shown;
    CMainDialog dialog;
    dialog.InitDialog();
    // A missing item leaves aboutItem empty, so the comparison fails instead of crashing.
    if (dialog.AboutItem() != nullptr) {
        shown.aboutItem = dialog.AboutItem()->text();
    }
    CAboutDialog about;
    shown.title = about.windowTitle();
    QStringList labels;
    // Empty labels are skipped; the first two non-empty ones, in findChildren order, are taken as
    // the name line and the second line, and value() gives an empty string when there are fewer.
    for (auto* label : about.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            labels << label->text();
        }
    }
    shown.nameLine = labels.value(0);
    shown.secondLine = labels.value(1);
    if (auto* ok = about.findChild<QPushButton*>()) {
        shown.okButton = ok->text();
    }
    return shown;
}

void ExpectShown(const ShownTexts& shown, const ShownTexts& expected) {
    EXPECT_EQ(shown.aboutItem, expected.aboutItem);
    EXPECT_EQ(shown.title, expected.title);
    EXPECT_EQ(shown.nameLine, expected.nameLine);
    EXPECT_EQ(shown.secondLine, expected.secondLine);
    EXPECT_EQ(shown.okButton, expected.okButton);
}

TEST(TranslationTest, WindowsShowTheChosenLanguageAndEnglishWhereThereIsNoTranslation) {
    struct Case {
        const char* locale;
        bool chinese;
    };
    // Only zh_CN and the bare zh choose Chinese; zh_TW falls back to English, as do C, en_US and
    // de_DE, and InstalledTranslation reports "zh_CN" or "".
    for (const Case& row : {Case{"C", false}, Case{"en_US", false}, Case{"de_DE", false},
                            Case{"zh_TW", false}, Case{"zh_CN", true}, Case{"zh", true}}) {
        SCOPED_TRACE(row.locale);
        LanguageScope language{QLocale(QString::fromLatin1(row.locale))};
        EXPECT_EQ(InstalledTranslation(), row.chinese ? "zh_CN" : "");
        ExpectShown(TextsShown(), row.chinese ? Chinese() : English());
    }
    // Back in English once the language is chosen again.
    ExpectShown(TextsShown(), English());
}

TEST(TranslationTest, StartUpFailureMessageIsTranslatedToo) {
    for (const bool chinese : {false, true}) {
        MessageBoxRecorder boxes;
        LanguageScope language{QLocale(chinese ? "zh_CN" : "C")};
        // The string resource is shown through the recorder, so its text can be compared without a
        // visible box.
        AfxMessageBox(IDS_SOCKETS_INIT_FAILED, MessageBoxIcon::Error);
        ASSERT_EQ(boxes.texts().size(), 1u);
        EXPECT_EQ(boxes.texts()[0], chinese ? "Windows 通信端口初始化失败。"
                                            : "Windows sockets initialization failed.");
    }
}

// Set only in the child's environment; its presence is what makes the report test run.
constexpr const char* kReportVariable = "TIDEWELL_TEST_REPORT_LANGUAGE";

/// Run by the test below in a process of its own: chooses the language as start-up does, from
/// the desktop's settings in the environment, and prints the texts the windows show.
TEST(TranslationTest, ReportsTheLanguageOfTheDesktop) {
    // Skipped in ordinary runs, so a whole-suite run does not print or check anything here.
    if (qEnvironmentVariableIsEmpty(kReportVariable)) {
        GTEST_SKIP() << "run by TranslationTest.FollowsTheDesktopLanguageAtStartUp";
    }
    LanguageScope language{QLocale::system()};
    const ShownTexts shown = TextsShown();
    std::cout << "about item: " << shown.aboutItem.toStdString() << "\n"
              << "about title: " << shown.title.toStdString() << "\n";
}

TEST(TranslationTest, FollowsTheDesktopLanguageAtStartUp) {
    struct Case {
        const char* lang;
        const char* languageList;  // LANGUAGE, the desktop's order of languages; "" for none
        bool chinese;
    };
    for (const Case& row : {
             Case{"C.UTF-8", "", false},
             Case{"en_US.UTF-8", "", false},
             Case{"zh_CN.UTF-8", "", true},
             Case{"en_US.UTF-8", "zh_CN:en", true},
             // English before Chinese in the user's order: English, though Chinese is there.
             Case{"zh_CN.UTF-8", "en_US:zh_CN", false},
             Case{"fr_FR.UTF-8", "fr:de", false},
         }) {
        SCOPED_TRACE(std::string(row.lang) + " LANGUAGE=" + row.languageList);
        std::vector<std::string> environment;
        // Copies this process's environment minus LANG, LANGUAGE, LC_ALL and LC_MESSAGES (rfind at
        // 0 is a prefix test), so an inherited LC_ALL, which outranks LANG, cannot decide the
        // child's language.
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string variable(*entry);
            bool localeVariable = false;
            for (const char* name : {"LANG=", "LANGUAGE=", "LC_ALL=", "LC_MESSAGES="}) {
                localeVariable = localeVariable || variable.rfind(name, 0) == 0;
            }
            if (!localeVariable) {
                environment.push_back(variable);
            }
        }
        environment.push_back(std::string("LANG=") + row.lang);
        // An empty list means LANGUAGE is left out entirely rather than set to nothing.
        if (row.languageList[0] != '\0') {
            environment.push_back(std::string("LANGUAGE=") + row.languageList);
        }
        environment.push_back(std::string(kReportVariable) + "=1");
        ProgramOptions options;
        options.environment = environment;
        // The child is this same test binary, run only for the report test, with the built
        // environment.
        const ProgramRun run =
            RunProgramCapturing({QCoreApplication::applicationFilePath().toStdString(),
                                 "--gtest_filter=TranslationTest.ReportsTheLanguageOfTheDesktop"},
                                options);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const ShownTexts expected = row.chinese ? Chinese() : English();
        // The trailing newline is part of the search, so a text that merely begins like the
        // expected one does not match.
        EXPECT_NE(run.out.find("about item: " + expected.aboutItem.toStdString() + "\n"),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("about title: " + expected.title.toStdString() + "\n"),
                  std::string::npos)
            << run.out;
    }
}

}  // namespace
