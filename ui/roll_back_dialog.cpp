#include "ui/roll_back_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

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

    auto* buttons = new QDialogButtonBox(this);
    rollBack_ = buttons->addButton(QStringLiteral("&Roll Back"), QDialogButtonBox::AcceptRole);
    rollBack_->setObjectName(QStringLiteral("rollBackButton"));
    buttons->addButton(QDialogButtonBox::Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(520, 320);

    const auto updateButton = [this] { rollBack_->setEnabled(list_->currentRow() >= 0); };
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
