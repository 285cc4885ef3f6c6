#include "ui/roll_back_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/byte_text.h"
#include "platform/printable_text.h"
#include "workflow/rewrite_preview.h"

namespace {

/// The bytes of a kept page; empty when it cannot be read.
std::string KeptPage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// What publishing `chosen` would change on the live page, as "- " and "+ " lines.
std::string DescribeDifference(const HistoryVersion& live, const HistoryVersion& chosen) {
    if (live.number == chosen.number) {
        return "This is the live page: publishing it again changes nothing.";
    }
    bool more = false;
    const std::vector<PreviewChange> changes =
        DiffLines(KeptPage(live.pagePath), KeptPage(chosen.pagePath), 100, more);
    if (changes.empty()) {
        return "The same page as the live one.";
    }
    std::ostringstream text;
    text << "What publishing version " << chosen.number << " changes on the live page (version "
         << live.number << "):\n";
    const auto lines = [&](const std::string& block, std::size_t count, const char* mark) {
        std::istringstream in(block);
        std::string line;
        for (std::size_t index = 0; index < count && std::getline(in, line); ++index) {
            text << mark << PrintableText(line) << "\n";
        }
    };
    for (const PreviewChange& change : changes) {
        text << "@ line " << change.lineBefore << "\n";
        lines(change.before, change.lineCountBefore, "- ");
        lines(change.after, change.lineCountAfter, "+ ");
    }
    if (more) {
        text << "… and more changes\n";
    }
    return text.str();
}

}  // namespace

CRollBackDialog::CRollBackDialog(std::vector<HistoryVersion> versions, QWidget* parent)
    : QDialog(parent), versions_(std::move(versions)) {
    setWindowTitle(QStringLiteral("Roll back"));
    setObjectName(QStringLiteral("rollBackDialog"));

    auto* explanation = new QLabel(
        QStringLiteral("Publish a page published before once more, through the same safe upload:"),
        this);
    explanation->setWordWrap(true);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("versionList"));
    for (std::size_t index = 0; index < versions_.size(); ++index) {
        const std::string line =
            DescribeHistoryVersion(versions_[index]) + (index == 0 ? "  (live)" : "");
        list_->addItem(QString::fromUtf8(line.c_str()));
    }
    // At first the newest page other than the live one: what a roll back usually wants.
    if (const HistoryVersion* before = VersionBeforeLive(versions_)) {
        list_->setCurrentRow(static_cast<int>(before - versions_.data()));
    }

    // The difference from the live page, seen before anything is published.
    auto* difference = new QPlainTextEdit(this);
    difference->setObjectName(QStringLiteral("difference"));
    difference->setReadOnly(true);
    difference->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* buttons = new QDialogButtonBox(this);
    rollBack_ = buttons->addButton(QStringLiteral("&Roll Back"), QDialogButtonBox::AcceptRole);
    rollBack_->setObjectName(QStringLiteral("rollBackButton"));
    buttons->addButton(QDialogButtonBox::Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(list_);
    layout->addWidget(difference, 1);
    layout->addWidget(buttons);
    resize(560, 420);

    const auto updateButton = [this, difference] {
        const int row = list_->currentRow();
        rollBack_->setEnabled(row >= 0);
        difference->setPlainText(
            row >= 0 && row < static_cast<int>(versions_.size())
                ? FromBytes(DescribeDifference(versions_.front(),
                                               versions_[static_cast<std::size_t>(row)]))
                : QString());
    };
    connect(list_, &QListWidget::currentRowChanged, this, updateButton);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateButton();
}

int CRollBackDialog::ChosenVersion() const {
    const int row = list_->currentRow();
    return row >= 0 && row < static_cast<int>(versions_.size())
               ? versions_[static_cast<std::size_t>(row)].number
               : 0;
}
