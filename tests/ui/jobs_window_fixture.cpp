/*
 * Gives the Jobs tests their setup. SetUp puts in the question and name-prompt handlers before the
 * base fixture builds the main window. WriteJob writes a page and its job file, and OpenJobsWindow
 * attaches the jobs folder before it opens the window.
 */
#include "tests/ui/jobs_window_fixture.h"

#include <filesystem>

void JobsWindowFixture::SetUp() {
    std::filesystem::create_directories(folder());
    // Both answers are in place before the window exists.
    previousQuestion_ = CJobsDialog::SetQuestion([this](const std::string& text) {
        questions.push_back(text);
        return true;
    });
    previousPrompt_ = CJobsDialog::SetNamePrompt(
        [this](const std::string& prompt) { return AnswerName(prompt); });
    MainWindowFixture::SetUp();
}

void JobsWindowFixture::TearDown() {
    MainWindowFixture::TearDown();
    // These are put back only after the base TearDown has waited out any run and destroyed the
    // window, so the handlers that capture this fixture are not called after it.
    CJobsDialog::SetQuestion(previousQuestion_);
    CJobsDialog::SetNamePrompt(previousPrompt_);
}

void JobsWindowFixture::WriteJob(const std::string& name, const std::string& extra) const {
    WriteFile(work / (name + ".html"), "<p>" + name + "</p>");
    WriteFile(folder() + "/" + name + ".ini",
              "[Setting]\r\nSource=" + (work / (name + ".html")) + "\r\nTarget=" + (work / "out") +
                  "\r\nFTPUSER=user\r\nFTPS=" + server.address() + "\r\nFTPDIR=www\r\n" + extra);
}

CJobsDialog* JobsWindowFixture::OpenJobsWindow() {
    dialog->AttachJobs(folder());
    dialog->OnJobs();
    return dialog->JobsWindow();
}
