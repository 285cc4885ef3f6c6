#pragma once

#include <QWidget>

#include "workflow/status_line.h"

class QLabel;

/// The status line under the main window's buttons: the last run's outcome on the left and
/// what happens next on the right. An outcome too long for the row ends in "…"; the row's
/// tooltip holds both texts whole.
class CStatusRow : public QWidget {
    Q_OBJECT

public:
    explicit CStatusRow(QWidget* parent = nullptr);

    /// Shows `line`.
    void SetLine(const StatusLine& line);
    /// The line shown, both texts whole.
    const StatusLine& Line() const { return line_; }

    /// The label of the last outcome (elided to its width) and the one of what comes next.
    QLabel* LastLabel() const { return last_; }
    QLabel* NextLabel() const { return next_; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Shares the row between the last outcome and the next step, cutting either with "…"
    /// where both do not fit (the outcome keeps at least half the row).
    void ElideLast();

    StatusLine line_;
    QLabel* last_;
    QLabel* next_;
};
