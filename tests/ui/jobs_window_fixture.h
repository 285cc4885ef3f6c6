#pragma once

#include <string>
#include <vector>

#include "tests/ui/main_window_fixture.h"
#include "ui/jobs_dialog.h"

/// The main window with a jobs folder at work/config/tidewell/jobs. The Jobs window's questions
/// are recorded in `questions` and answered yes; the names it asks for come from `AnswerName`.
class JobsWindowFixture : public MainWindowFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The answer to the Jobs window's prompt for a job's name.
    virtual std::string AnswerName(const std::string& prompt) = 0;

    std::string folder() const { return work / "config/tidewell/jobs"; }
    /// The job `name` that publishes work/NAME.html as "user" to "www" on the server, with
    /// `extra` keys after. No password in the file: a run takes it from the keyring or ~/.netrc.
    void WriteJob(const std::string& name, const std::string& extra) const;
    CJobsDialog* OpenJobsWindow();

    std::vector<std::string> questions;

private:
    CJobsDialog::Question previousQuestion_;
    CJobsDialog::NamePrompt previousPrompt_;
};
