#include "ui/about_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "resources/app_version.h"
#include "resources/resource_ids.h"

CAboutDialog::CAboutDialog(QWidget* parent) : CDialog(IDD_ABOUTBOX, parent) {
    // The name line's text, in every language, holds the place of the version.
    for (auto* label : findChildren<QLabel*>()) {
        if (label->text().contains(QLatin1String("%1"))) {
            label->setText(label->text().arg(QString::fromUtf8(AppVersion())));
        }
    }
    FitTexts();
}

void CAboutDialog::FitTexts() {
    // The box was drawn for its Chinese lines; a language whose lines run longer widens the
    // lines, moves the button beside them and widens the box by as much, so no text is cut.
    int overflow = 0;
    for (auto* label : findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            overflow = std::max(overflow, label->sizeHint().width() - label->width());
        }
    }
    if (overflow <= 0) {
        return;
    }
    for (auto* label : findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            label->resize(label->width() + overflow, label->height());
        }
    }
    if (QWidget* ok = GetDlgItem(IDOK)) {
        ok->move(ok->x() + overflow, ok->y());
    }
    ClientArea()->resize(ClientArea()->width() + overflow, ClientArea()->height());
    setFixedSize(width() + overflow, height());
}
