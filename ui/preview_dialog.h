#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "workflow/rewrite_preview.h"

class QLabel;
class QTextBrowser;

/// The preview of a rewrite: how many replacements the current pattern makes on the current
/// source and the changed lines before and after, the changed spans marked. It shows one run
/// at a time; a result that arrives for an older run is dropped.
class CPreviewDialog : public QDialog {
    Q_OBJECT

public:
    explicit CPreviewDialog(QWidget* parent = nullptr);

    /// Shows that the preview of `sourcePath` is being made; returns the run's number.
    int BeginRun(const std::string& sourcePath);
    /// Shows `preview` when it belongs to run `run`, the latest; an older run's is dropped.
    void ShowResult(int run, const RewritePreview& preview);

    /// Whether the latest run has not shown its result yet.
    bool Running() const { return running_; }
    /// The result shown; none while the first run goes on.
    const std::optional<RewritePreview>& Shown() const { return shown_; }
    /// The summary line above the changes, and the view that lists them.
    QLabel* Summary() const { return summary_; }
    QTextBrowser* ChangesView() const { return changes_; }

    /// Each rule with its count and its pattern's findings, as HTML; empty for one rule without
    /// findings.
    static QString RulesHtml(const RewritePreview& preview);

private:
    /// The summary for `preview`, in the user's terms.
    static QString DescribeResult(const RewritePreview& preview);
    /// The listed changes as HTML, each with its line number and both sides.
    static QString ChangesHtml(const RewritePreview& preview);
    QLabel* summary_;
    QTextBrowser* changes_;
    int latestRun_ = 0;
    bool running_ = false;
    std::optional<RewritePreview> shown_;
};
