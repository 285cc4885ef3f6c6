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

/// The "Jobs" window: every job of the jobs folder with its name, source file, server,
/// schedule, next due time and last outcome, updated live from the scheduler. It saves the main
/// window's fields as a new job, opens a job into the main window, runs a job now, enables or
/// disables it, edits its publish options and removes it (after asking).
class CJobsDialog : public QDialog {
    Q_OBJECT

public:
    /// The table's columns.
    enum Column { Name, Source, Server, Schedule, NextDue, LastOutcome, ColumnCount };

    CJobsDialog(CMainDialog* mainWindow, CScheduler* scheduler, CJobFolder* jobs);

    QTableWidget* Table() const { return table_; }
    /// Who runs the jobs' schedules when another process does; empty otherwise.
    QLabel* RunnerLine() const { return runner_; }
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
    static NamePrompt SetNamePrompt(NamePrompt prompt);

private:
    std::string SelectedJob() const;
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
    QPushButton* save_;
    QPushButton* open_;
    QPushButton* run_;
    QPushButton* enable_;
    QPushButton* remove_;
    QPushButton* options_;
};
