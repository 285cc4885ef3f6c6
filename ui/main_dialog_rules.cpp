// The main dialog's rules: the rules editor, the findings of the pattern field as it is typed,
// and the question before a malformed pattern is saved or started.
#include <QLineEdit>
#include <string>

#include "platform/byte_text.h"
#include "resources/resource_ids.h"
#include "ui/main_dialog.h"
#include "ui/rules_dialog.h"

void CMainDialog::OnRules() {
    std::vector<RewriteRule> rules = windowRules_;
    rules.front().pattern = GetDlgItemText(IDC_REPLACE_PATTERN);
    rules.front().replacement = GetDlgItemText(IDC_REPLACE_TO);
    rules.front().mode = GetCheckedRadioText(IDC_REPLACE_ONCE, IDC_REPLACE_ALL);
    CRulesDialog dialog(rules, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    windowRules_ = dialog.Rules();
    // Rule 1 lives in the Replace fields.
    const RewriteRule& first = windowRules_.front();
    SetDlgItemText(IDC_REPLACE_PATTERN, first.pattern);
    SetDlgItemText(IDC_REPLACE_TO, first.replacement);
    CheckRadioButton(IDC_REPLACE_ONCE, IDC_REPLACE_ALL,
                     first.mode == "Once" ? IDC_REPLACE_ONCE : IDC_REPLACE_ALL);
}

bool CMainDialog::ConfirmMalformedPatterns(bool asJob) {
    UpdateData(true);
    if (replaceFlag == 0) {
        return true;
    }
    JobSettings settings;
    settings.pattern = GetDlgItemText(IDC_REPLACE_PATTERN);
    PutWindowRules(settings);
    const std::vector<RewriteRule> rules = RulesOf(settings);
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (RuleIsMalformed(rules[i])) {
            // A job refuses every malformed pattern; the window's own settings keep the reading
            // rule 1 always had and refuse the further rules only.
            const char* consequence =
                asJob    ? "\n\nA job refuses to run with it. Go on anyway?"
                : i == 0 ? "\n\nIt is read as shown. Go on anyway?"
                         : "\n\nA rule after the first refuses to run with it. Go on anyway?";
            return AskRulesQuestion(
                "The pattern of rule " + std::to_string(i + 1) + " is malformed:\n" +
                PatternFindingsText(rules[i].pattern, rules[i].flags) + consequence);
        }
    }
    return true;
}

void CMainDialog::ShowPatternFindings() {
    const std::string text =
        PatternFindingsText(GetDlgItemText(IDC_REPLACE_PATTERN), windowRules_.front().flags);
    if (replacePatternEdit != nullptr) {
        replacePatternEdit->setToolTip(text.empty() ? QString() : FromBytes(text));
        // A malformed pattern is marked where it is typed.
        const bool malformed = text.find("Malformed") != std::string::npos;
        replacePatternEdit->setStyleSheet(
            malformed ? QStringLiteral("QLineEdit { color: #b00020; }") : QString());
    }
}
