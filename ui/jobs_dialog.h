#pragma once

#include <QDialog>
#include <functional>
#include <string>

class CJobFolder;
class CMainDialog;
class CScheduler;
class QLabel;
class QPushButton;
class QTableWidget;

/// The "Jobs" window: every job of the jobs folder with its name, whether it is enabled and
/// watches its source, source file, server, schedule, next due time and last outcome (whichever
/// process ran it), updated live. It makes a new job (empty, or a copy of the selected one),
/// saves the main window's fields as a new job, opens a job into the main window, runs it now,
/// enables or disables it, rolls it back, edits its publish options and removes it (after
/// asking). A window of its own: it never stays above the main window.
class CJobsDialog : public QDialog {
    Q_OBJECT

public:
    /// The table's columns.
    enum Column {
        Name,
        Enabled,
        Watch,
        Source,
        Server,
        Schedule,
        NextDue,
        LastOutcome,
        ColumnCount
    };

    CJobsDialog(CMainDialog* mainWindow, CScheduler* scheduler, CJobFolder* jobs);

    QTableWidget* Table() const { return table_; }
    /// Who runs the jobs' schedules when another process does; empty otherwise.
    QLabel* RunnerLine() const { return runner_; }
    QPushButton* NewButton() const { return new_; }
    QPushButton* CopyButton() const { return copy_; }
    QPushButton* RollBackButton() const { return rollBack_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* OpenButton() const { return open_; }
    QPushButton* RunButton() const { return run_; }
    QPushButton* EnableButton() const { return enable_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* OptionsButton() const { return options_; }

    /// Selects the row of the job `name`; false when it is not listed.
    bool SelectJob(const std::string& name);
    /// Fills the table again from the folder and the scheduler.
    void Refresh();

    /// How the window asks a yes-or-no question and how it asks for a job's name; tests put
    /// recorders in their place. Each returns the previous one.
    using Question = std::function<bool(const std::string& text)>;
    using NamePrompt = std::function<std::string(const std::string& text)>;
    static Question SetQuestion(Question question);
    /// Asks `text` through the installed question.
    static bool Ask(const std::string& text);
    static NamePrompt SetNamePrompt(NamePrompt prompt);

private:
    std::string SelectedJob() const;
    /// Enables the buttons that act on a job only while one is selected.
    void FollowSelection();
    /// Asks for a new job's name; empty when the user gave none or it cannot be one (said).
    std::string AskNewJobName();
    /// "New…": a new job's page in the main window, empty; "Save Setting" writes its file.
    void OnNew();
    /// "New from copy…": the selected job's file and kept password under a new name, shown in
    /// the main window, disabled until "Go Update" starts it.
    void OnCopy();
    /// "Roll back…": the selected job's page in the main window and its kept pages.
    void OnRollBack();
    void OnSave();
    void OnOpen();
    void OnRun();
    void OnEnable();
    void OnRemove();
    /// "Options…": edits the selected job's publish options in its file.
    void OnOptions();

    CMainDialog* mainWindow_;
    CScheduler* scheduler_;
    CJobFolder* jobs_;
    QTableWidget* table_;
    QLabel* runner_;
    QPushButton* new_;
    QPushButton* copy_;
    QPushButton* rollBack_;
    QPushButton* save_;
    QPushButton* open_;
    QPushButton* run_;
    QPushButton* enable_;
    QPushButton* remove_;
    QPushButton* options_;
    /// When the run log last changed, as its time and size tell.
    long long runLogStamp_ = 0;
};
