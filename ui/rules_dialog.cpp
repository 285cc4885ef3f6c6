/*
 * Edits an ordered list of rewrite rules and checks their patterns for findings. The dialog keeps
 * the working copy in rules_ and mirrors one rule, shown_, in the fields: ShowRule copies a rule
 * into the fields with showing_ set so their change signals do not write back, and every edit
 * calls TakeFields to copy the fields into that rule, then refreshes the findings and the list
 * text. Row 0 stays first and enabled. The free functions render findings as text, decide whether
 * an enabled rule's pattern is malformed, and route yes-or-no questions through a replaceable hook
 * that accept uses.
 */
#include "ui/rules_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/byte_text.h"
#include "platform/printable_text.h"
#include "regex/pattern_findings.h"

namespace {

// Parallel to kFlagLabels and to flags_: index i is the same flag in all three, and TakeFields
// writes the letters in this order.
constexpr char kFlagLetters[4] = {'i', 'm', 's', 'x'};
constexpr const char* kFlagLabels[4] = {"&Caseless (i)", "&Multi-line anchors (m)",
                                        "&Dot matches a line feed (s)", "&Free spacing (x)"};

// A function-local static shared by SetRulesQuestion and AskRulesQuestion; it stays empty until a
// question is installed.
RulesQuestion& InstalledQuestion() {
    static RulesQuestion question;
    return question;
}

// Example: a disabled rule numbered 3 with pattern a+ reads "3. a+  [disabled]"; a disabled rule
// is never marked malformed, since RuleIsMalformed only checks enabled ones.
QString RuleLine(const RewriteRule& rule, int number) {
    QString line = QStringLiteral("%1. ").arg(number) + FromBytes(PrintableText(rule.pattern));
    if (rule.pattern.empty()) {
        line += QStringLiteral("(empty)");
    }
    if (!rule.enabled) {
        line += QStringLiteral("  [disabled]");
    }
    if (RuleIsMalformed(rule)) {
        line += QStringLiteral("  [malformed]");
    }
    return line;
}

}  // namespace

std::string PatternFindingsText(const std::string& pattern, const std::string& flags) {
    std::string text;
    // Each finding becomes one line prefixed by its kind, with newlines only between lines, so a
    // pattern without findings gives an empty string.
    for (const PatternFinding& finding : FindPatternFindings(pattern, RuleCompileFlags(flags))) {
        if (!text.empty()) {
            text += "\n";
        }
        text +=
            (finding.kind == FindingKind::Malformed ? "Malformed at " : "Read differently at ") +
            PrintableText(DescribeFinding(finding));
    }
    return text;
}

bool RuleIsMalformed(const RewriteRule& rule) {
    // Disabled rules and empty patterns count as not malformed without the pattern being examined.
    return rule.enabled && !rule.pattern.empty() &&
           HasMalformedFinding(FindPatternFindings(rule.pattern, RuleCompileFlags(rule.flags)));
}

RulesQuestion SetRulesQuestion(RulesQuestion question) {
    // The installed question is moved out before being replaced, so the caller can reinstall it
    // later.
    RulesQuestion previous = std::move(InstalledQuestion());
    InstalledQuestion() = std::move(question);
    return previous;
}

bool AskRulesQuestion(const std::string& question) {
    // An empty function falls back to the message box, which has no parent window.
    if (InstalledQuestion()) {
        return InstalledQuestion()(question);
    }
    return QMessageBox::question(nullptr, QStringLiteral("Tidewell"), FromBytes(question)) ==
           QMessageBox::Yes;
}

CRulesDialog::CRulesDialog(std::vector<RewriteRule> rules, QWidget* parent)
    : QDialog(parent), rules_(std::move(rules)) {
    // An empty list still gets one default rule, so rule 1 always exists and index 0 stays valid.
    if (rules_.empty()) {
        rules_.emplace_back();
    }
    setObjectName(QStringLiteral("rules"));
    setWindowTitle(QStringLiteral("Tidewell: Rules"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ruleList"));
    list_->setToolTip(
        QStringLiteral("The rules run in this order, each on the page the one before left. Rule "
                       "1 is the main window's Replace fields."));
    pattern_ = new QLineEdit(this);
    pattern_->setObjectName(QStringLiteral("rulePattern"));
    pattern_->setMinimumWidth(520);
    replacement_ = new QLineEdit(this);
    replacement_->setObjectName(QStringLiteral("ruleReplacement"));
    replacement_->setMinimumWidth(520);
    replacement_->setToolTip(
        QStringLiteral("$1, ${name} and $& put in what matched; %{date:%Y}, %{utc:FORMAT}, "
                       "%{mtime:FORMAT}, %{job}, %{env:NAME} and %{file:PATH} put in values of "
                       "the run; %%{ writes %{."));
    once_ = new QRadioButton(QStringLiteral("&Once"), this);
    all_ = new QRadioButton(QStringLiteral("&All"), this);
    auto* modes = new QButtonGroup(this);
    modes->addButton(once_);
    modes->addButton(all_);
    for (int i = 0; i < 4; ++i) {
        flags_[i] = new QCheckBox(QString::fromUtf8(kFlagLabels[i]), this);
    }
    enabled_ = new QCheckBox(QStringLiteral("&Enabled"), this);
    mustMatch_ = new QCheckBox(QStringLiteral("M&ust match"), this);
    mustMatch_->setToolTip(
        QStringLiteral("A rule that must match and finds nothing fails the run: nothing is "
                       "written or uploaded."));
    findings_ = new QLabel(this);
    findings_->setObjectName(QStringLiteral("ruleFindings"));
    findings_->setWordWrap(true);
    findings_->setTextFormat(Qt::PlainText);
    add_ = new QPushButton(QStringLiteral("A&dd"), this);
    remove_ = new QPushButton(QStringLiteral("&Remove"), this);
    up_ = new QPushButton(QStringLiteral("&Up"), this);
    down_ = new QPushButton(QStringLiteral("Do&wn"), this);

    auto* listButtons = new QVBoxLayout;
    for (QPushButton* button : {add_, remove_, up_, down_}) {
        listButtons->addWidget(button);
    }
    listButtons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(list_, 1);
    top->addLayout(listButtons);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(once_);
    modeRow->addWidget(all_);
    modeRow->addWidget(enabled_);
    modeRow->addWidget(mustMatch_);
    modeRow->addStretch();
    auto* flagRow = new QHBoxLayout;
    for (QCheckBox* box : flags_) {
        flagRow->addWidget(box);
    }
    flagRow->addStretch();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Pattern:"), pattern_);
    form->addRow(QStringLiteral("Re&placement:"), replacement_);
    form->addRow(QString(), modeRow);
    form->addRow(QStringLiteral("Flags:"), flagRow);
    form->addRow(QStringLiteral("Findings:"), findings_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CRulesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CRulesDialog::reject);
    // Saves the fields into the rule being left before showing the new row.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        TakeFields();
        ShowRule(row);
    });
    // Every edit is taken in at once, so rules_ holds what the fields show and the list text and
    // findings follow each keystroke.
    const auto edited = [this] {
        TakeFields();
        RefreshFindings();
        RefreshList();
    };
    connect(pattern_, &QLineEdit::textChanged, this, edited);
    connect(replacement_, &QLineEdit::textChanged, this, edited);
    for (QCheckBox* box : {flags_[0], flags_[1], flags_[2], flags_[3], enabled_, mustMatch_}) {
        connect(box, &QCheckBox::toggled, this, edited);
    }
    // Only Once is connected: the two radio buttons are exclusive in one group, so switching
    // either way toggles Once.
    connect(once_, &QRadioButton::toggled, this, edited);
    connect(add_, &QPushButton::clicked, this, [this] {
        TakeFields();
        RewriteRule rule;
        // The new rule starts in ALL mode and is appended last; setting the current row below
        // shows it through currentRowChanged.
        rule.mode = "ALL";
        rules_.push_back(rule);
        RefreshList();
        list_->setCurrentRow(static_cast<int>(rules_.size()) - 1);
        pattern_->setFocus();
    });
    connect(remove_, &QPushButton::clicked, this, [this] {
        // Rule 1 cannot be removed, and nothing is removed while no rule is shown.
        if (shown_ < 1) {
            return;
        }
        const int row = shown_;
        rules_.erase(rules_.begin() + row);
        // Clearing shown_ stops TakeFields from writing the removed rule's fields into the rule
        // that moves into its row, and keeps RefreshList from reselecting the old row. Example:
        // removing row 2 of three rules selects row 1.
        shown_ = -1;
        RefreshList();
        list_->setCurrentRow(std::min(row, static_cast<int>(rules_.size()) - 1));
        // Called directly because the row may keep its number, in which case no currentRowChanged
        // would show the rule now in it.
        ShowRule(list_->currentRow());
    });
    connect(up_, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { Move(1); });

    RefreshList();
    // ShowRule(0) below shows rule 1 whether or not setting the row emitted a change.
    list_->setCurrentRow(0);
    ShowRule(0);
}

QCheckBox* CRulesDialog::FlagBox(char letter) const {
    for (int i = 0; i < 4; ++i) {
        if (kFlagLetters[i] == letter) {
            return flags_[i];
        }
    }
    // Any letter other than i, m, s or x has no box.
    return nullptr;
}

std::vector<RewriteRule> CRulesDialog::Rules() const {
    // Each edit is already taken into rules_, so the copy returned matches the fields.
    return rules_;
}

void CRulesDialog::ShowRule(int row) {
    if (row < 0 || row >= static_cast<int>(rules_.size())) {
        return;
    }
    shown_ = row;
    // showing_ makes TakeFields and RefreshFindings return while the fields are set one by one;
    // without it the first setText would store the new pattern in the rule together with the
    // previous rule's mode and flags.
    showing_ = true;
    const RewriteRule& rule = rules_[static_cast<std::size_t>(row)];
    pattern_->setText(FromBytes(rule.pattern));
    replacement_->setText(FromBytes(rule.replacement));
    (rule.mode == "Once" ? once_ : all_)->setChecked(true);
    for (int i = 0; i < 4; ++i) {
        flags_[i]->setChecked(rule.flags.find(kFlagLetters[i]) != std::string::npos);
    }
    // Rule 1 is on whenever the window's Replace box is; it stays first.
    enabled_->setChecked(row == 0 || rule.enabled);
    enabled_->setEnabled(row != 0);
    mustMatch_->setChecked(rule.mustMatch);
    remove_->setEnabled(row != 0);
    // Up needs a row above that is not rule 1; Down needs a row below and never moves rule 1.
    up_->setEnabled(row > 1);
    down_->setEnabled(row != 0 && row + 1 < static_cast<int>(rules_.size()));
    showing_ = false;
    RefreshFindings();
}

void CRulesDialog::TakeFields() {
    if (showing_ || shown_ < 0 || shown_ >= static_cast<int>(rules_.size())) {
        return;
    }
    RewriteRule& rule = rules_[static_cast<std::size_t>(shown_)];
    rule.pattern = ToBytes(pattern_->text());
    rule.replacement = ToBytes(replacement_->text());
    rule.mode = once_->isChecked() ? "Once" : "ALL";
    rule.flags.clear();
    for (int i = 0; i < 4; ++i) {
        if (flags_[i]->isChecked()) {
            // Boxes s and i checked give "is": the letters follow kFlagLetters order, whatever
            // order the rule held before.
            rule.flags += kFlagLetters[i];
        }
    }
    // Rule 1 is stored enabled whatever its box says.
    rule.enabled = shown_ == 0 || enabled_->isChecked();
    rule.mustMatch = mustMatch_->isChecked();
}

void CRulesDialog::RefreshList() {
    // Signals are blocked so that updating the texts and the current row does not run TakeFields
    // and ShowRule in the middle of an edit.
    const QSignalBlocker blocker(list_);
    const int current = shown_;
    // Existing items are reused and only surplus ones deleted, so an edit changes one rule's text
    // without rebuilding the list.
    while (list_->count() > static_cast<int>(rules_.size())) {
        delete list_->takeItem(list_->count() - 1);
    }
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        const QString line = RuleLine(rules_[i], static_cast<int>(i) + 1);
        if (static_cast<int>(i) < list_->count()) {
            list_->item(static_cast<int>(i))->setText(line);
        } else {
            list_->addItem(line);
        }
    }
    if (current >= 0 && current < list_->count()) {
        list_->setCurrentRow(current);
    }
}

void CRulesDialog::RefreshFindings() {
    if (showing_) {
        return;
    }
    const std::string text = PatternFindingsText(
        ToBytes(pattern_->text()), rules_[static_cast<std::size_t>(std::max(shown_, 0))].flags);
    findings_->setText(text.empty() ? QStringLiteral("None: the pattern reads as written.")
                                    : FromBytes(text));
}

void CRulesDialog::Move(int step) {
    TakeFields();
    const int to = shown_ + step;
    // Rule 1 never moves and nothing moves into row 0. Example: with four rules and row 2 shown,
    // Move(-1) swaps rows 2 and 1 and shows row 1; a second Move(-1) does nothing.
    if (shown_ < 1 || to < 1 || to >= static_cast<int>(rules_.size())) {
        return;
    }
    std::swap(rules_[static_cast<std::size_t>(shown_)], rules_[static_cast<std::size_t>(to)]);
    // shown_ is moved first so that RefreshList reselects the rule at its new row.
    shown_ = to;
    RefreshList();
    ShowRule(to);
}

void CRulesDialog::accept() {
    // The fields are taken first so that an edit still only in the fields is checked too.
    TakeFields();
    // Only the first malformed rule is asked about; a yes keeps every rule as it is.
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        if (!RuleIsMalformed(rules_[i])) {
            continue;
        }
        const std::string question =
            "The pattern of rule " + std::to_string(i + 1) + " is malformed:\n" +
            PatternFindingsText(rules_[i].pattern, rules_[i].flags) +
            "\n\nA job or a rule after the first refuses to run with it. Keep it anyway?";
        if (!AskRulesQuestion(question)) {
            // A no selects that rule, which shows it through currentRowChanged, and leaves the
            // dialog open.
            list_->setCurrentRow(static_cast<int>(i));
            pattern_->setFocus();
            return;
        }
        break;  // asked once
    }
    QDialog::accept();
}
