#include "ui/about_dialog.h"

#include <QLabel>

#include "resources/app_version.h"
#include "resources/resource_ids.h"

CAboutDialog::CAboutDialog(QWidget* parent) : CDialog(IDD_ABOUTBOX, parent) {
    // The name line's text, in every language, holds the place of the version.
    for (auto* label : findChildren<QLabel*>()) {
        if (label->text().contains(QLatin1String("%1"))) {
            label->setText(label->text().arg(QString::fromUtf8(AppVersion())));
        }
    }
}
