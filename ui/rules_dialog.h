#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "workflow/rewrite_rule.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

/// The findings of `pattern` compiled with the letters `flags`, one line each; empty when there
/// are none.
std::string PatternFindingsText(const std::string& pattern, const std::string& flags);

/// True when the applied rule `rule` has a malformed pattern.
bool RuleIsMalformed(const RewriteRule& rule);

/// Asks a yes-or-no question in place of the user (tests install one); the default shows a
/// question box. Returns the previous one; an empty one restores the box.
using RulesQuestion = std::function<bool(const std::string& question)>;
RulesQuestion SetRulesQuestion(RulesQuestion question);
/// Asks `question` through the installed question.
bool AskRulesQuestion(const std::string& question);

/// The rules editor: a page's rules in order, the chosen one's pattern, replacement, Once or
/// ALL, flags, must-match and enabled, with its pattern's findings shown as it is typed. Rule 1
/// stands for the main window's Replace fields: it stays first and is always enabled (the
/// window's Replace box turns every rule on or off). OK asks before keeping a malformed pattern;
/// Cancel changes nothing.
class CRulesDialog : public QDialog {
    Q_OBJECT

public:
    CRulesDialog(std::vector<RewriteRule> rules, QWidget* parent = nullptr);

    /// The rules as edited, rule 1 first.
    std::vector<RewriteRule> Rules() const;

    QListWidget* List() const { return list_; }
    QLineEdit* PatternEdit() const { return pattern_; }
    QLineEdit* ReplacementEdit() const { return replacement_; }
    QRadioButton* OnceButton() const { return once_; }
    QRadioButton* AllButton() const { return all_; }
    /// The box of flag `letter` (i, m, s or x).
    QCheckBox* FlagBox(char letter) const;
    QCheckBox* EnabledBox() const { return enabled_; }
    QCheckBox* MustMatchBox() const { return mustMatch_; }
    QLabel* FindingsLabel() const { return findings_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* UpButton() const { return up_; }
    QPushButton* DownButton() const { return down_; }
    QPushButton* OkButton() const { return ok_; }

    /// OK: asks before keeping a malformed pattern; no keeps the dialog open on that rule.
    void accept() override;

private:
    /// Shows rule `row` in the fields below the list.
    void ShowRule(int row);
    /// Takes the fields into the rule shown.
    void TakeFields();
    void RefreshList();
    void RefreshFindings();
    void Move(int step);

    std::vector<RewriteRule> rules_;
    int shown_ = -1;
    bool showing_ = false;
    QListWidget* list_;
    QLineEdit* pattern_;
    QLineEdit* replacement_;
    QRadioButton* once_;
    QRadioButton* all_;
    QCheckBox* flags_[4];
    QCheckBox* enabled_;
    QCheckBox* mustMatch_;
    QLabel* findings_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* up_;
    QPushButton* down_;
    QPushButton* ok_;
};
