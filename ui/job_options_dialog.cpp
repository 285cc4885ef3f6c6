/*
 * Builds the four controls from the options it was given and keeps a copy of them in options_.
 * Options() reads the controls back over that copy. accept() checks the public address before it
 * lets QDialog close the window. The controls show the options as given, and every edit stays in
 * the widgets until the caller reads Options() after an accepted run.
 */
#include "ui/job_options_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/byte_text.h"
#include "platform/printable_text.h"
#include "ui/message_box.h"

CJobOptionsDialog::CJobOptionsDialog(const PublishOptions& options, const std::string& job,
                                     QWidget* parent)
    : QDialog(parent), options_(options) {
    setObjectName(QStringLiteral("jobOptions"));
    // An empty job gives the plain caption. Otherwise the name goes through PrintableText before
    // it is put in quotes, as the rest of the user's text shown by these windows is.
    setWindowTitle(FromBytes(job.empty()
                                 ? std::string("Tidewell: Job options")
                                 : "Tidewell: Job options of \"" + PrintableText(job) + "\""));
    onlyChanged_ = new QCheckBox(QStringLiteral("Only when the page &changed"), this);
    onlyChanged_->setToolTip(
        QStringLiteral("Uploads nothing when the rewritten page is the one last published and "
                       "the server still has it."));
    onlyChanged_->setChecked(options.onlyChanged);
    watch_ = new QCheckBox(QStringLiteral("When the &source changes"), this);
    watch_->setToolTip(
        QStringLiteral("While the job runs by itself, a change of the source file publishes it "
                       "once the file has stayed the same for 2 seconds (at most every 10 "
                       "seconds)."));
    watch_->setChecked(options.watch);
    publicUrl_ = new QLineEdit(FromBytes(options.publicUrl), this);
    publicUrl_->setPlaceholderText(QStringLiteral("https://example.org/page.html"));
    publicUrl_->setToolTip(
        QStringLiteral("After an upload the page is fetched from this address and compared with "
                       "what was uploaded. Empty: no check."));
    keep_ = new QSpinBox(this);
    // QSpinBox clamps to this range, so a stored keep above kMaxKeep is shown, and returned by
    // Options(), as kMaxKeep. A negative one becomes 0.
    keep_->setRange(0, kMaxKeep);
    keep_->setValue(options.keep);
    keep_->setToolTip(QStringLiteral("How many published pages are kept for a roll back."));

    auto* form = new QFormLayout;
    form->addRow(onlyChanged_);
    form->addRow(watch_);
    form->addRow(QStringLiteral("Public &address:"), publicUrl_);
    form->addRow(QStringLiteral("&Keep:"), keep_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    cancel_ = buttons->button(QDialogButtonBox::Cancel);
    // The accepted signal goes to the overriding accept(), so OK always passes the address check.
    // Cancel goes straight to QDialog::reject and changes nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, &CJobOptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CJobOptionsDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    publicUrl_->setMinimumWidth(360);
}

PublishOptions CJobOptionsDialog::Options() const {
    // The options this dialog does not show (a folder's INCLUDE, EXCLUDE and DELETE) stay as
    // they came.
    PublishOptions options = options_;
    options.onlyChanged = onlyChanged_->isChecked();
    options.watch = watch_->isChecked();
    // Trimmed before conversion, so an address typed with blanks around it is both checked and
    // stored without them.
    options.publicUrl = ToBytes(publicUrl_->text().trimmed());
    options.keep = keep_->value();
    return options;
}

void CJobOptionsDialog::accept() {
    // An empty problem text means the address can be used. Options() is built from the controls on
    // each call, so the check sees exactly what would be returned.
    const std::string problem = PublicUrlProblem(Options().publicUrl);
    if (!problem.empty()) {
        // The dialog stays open with the address as typed, so it can be put right.
        AfxMessageBox("The public address \"" + PrintableText(Options().publicUrl) +
                          "\" cannot be used: " + problem + ".",
                      MessageBoxIcon::Error);
        // Focus and a full selection on the address let the user retype it at once. The other
        // controls keep what was typed.
        publicUrl_->setFocus();
        publicUrl_->selectAll();
        return;
    }
    QDialog::accept();
}
