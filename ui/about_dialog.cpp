#include "ui/about_dialog.h"

#include "resources/resource_ids.h"

CAboutDialog::CAboutDialog(QWidget* parent) : CDialog(IDD_ABOUTBOX, parent) {}
