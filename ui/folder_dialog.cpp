#include "ui/folder_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>

CFolderDialog::CFolderDialog(QString* folder, QWidget* parent)
    : QFileDialog(parent), folder(folder) {
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ShowDirsOnly);
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);
    setDirectory(QDir::currentPath());
    OnInitDone();
}

void CFolderDialog::OnInitDone() {
    for (const char* name : {"fileNameEdit", "fileNameLabel", "fileTypeCombo", "fileTypeLabel"}) {
        if (auto* field = findChild<QWidget*>(name)) {
            field->hide();
        }
    }
    // The hidden fields free the rows beside the buttons: the buttons move onto one row of
    // their own under the list, and the list grows down to them.
    auto* grid = qobject_cast<QGridLayout*>(layout());
    auto* buttons = findChild<QDialogButtonBox*>("buttonBox");
    if (grid != nullptr && buttons != nullptr) {
        grid->removeWidget(buttons);
        buttons->setOrientation(Qt::Horizontal);
        grid->addWidget(buttons, grid->rowCount(), 0, 1, grid->columnCount());
    }
    setLabelText(QFileDialog::Accept, "Select");
    setWindowTitle("Choose folder");
}

int CFolderDialog::DoModal() {
    return exec();
}

QString CFolderDialog::DisplayedFolder() const {
    return directory().absolutePath();
}

void CFolderDialog::accept() {
    *folder = DisplayedFolder();
    done(QDialog::Accepted);
}
