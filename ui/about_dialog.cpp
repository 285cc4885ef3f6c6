#include "ui/about_dialog.h"

#include <algorithm>

#include <QLabel>
#include <QPushButton>

#include <QFontMetrics>
#include "resources/app_icon.h"
#include "ui/dialog_font.h"

namespace {

/// Dialog units to pixels for the About box's font (a quarter of the average character width
/// across, an eighth of the character height down).
class AboutUnits {
public:
    explicit AboutUnits(const QFont& font) {
        const QFontMetrics metrics(font);
        charWidth =
            (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") /
                 26 +
             1) /
            2;
        charHeight = metrics.height();
    }
    QRect ToPixels(int x, int y, int width, int height) const {
        return QRect(x * charWidth / 4, y * charHeight / 8, width * charWidth / 4,
                     height * charHeight / 8);
    }

private:
    int charWidth;
    int charHeight;
};

}  // namespace

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("关于 Tidewell"));
    setFont(MakeDialogFont(QStringLiteral("宋体"), 9));
    const AboutUnits units(font());

    // The icon control shows the icon from its top left at the desktop's standard icon size,
    // or larger when a large dialog font makes its area larger.
    auto* icon = new QLabel(this);
    const QRect iconArea = units.ToPixels(11, 17, 20, 20);
    const int iconSize = std::max(32, iconArea.width());
    icon->setPixmap(LoadAppIcon().pixmap(iconSize, iconSize));
    icon->setGeometry(QRect(iconArea.topLeft(), QSize(iconSize, iconSize)));

    auto* name = new QLabel(QStringLiteral("Tidewell 1.0 版"), this);
    name->setTextFormat(Qt::PlainText);
    name->setGeometry(units.ToPixels(40, 10, 119, 8));

    auto* line = new QLabel(QStringLiteral("网页定时更新与上传工具"), this);
    line->setTextFormat(Qt::PlainText);
    line->setGeometry(units.ToPixels(40, 25, 119, 8));

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    ok->setGeometry(units.ToPixels(178, 7, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(units.ToPixels(0, 0, 235, 55).size());
}

int CAboutDialog::DoModal() {
    return exec();
}
