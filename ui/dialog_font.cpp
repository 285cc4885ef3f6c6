#include "ui/dialog_font.h"

#include <QStringList>

QFont MakeDialogFont(const QString& family, int points) {
    QFont font;
    // Qt takes the first family that is installed, and falls back per character through the
    // later ones; WenQuanYi Zen Hei comes with the project's package set-up.
    font.setFamilies({family, "SimSun", "WenQuanYi Zen Hei", "Noto Sans CJK SC", "Noto Sans SC",
                      "Droid Sans Fallback", "AR PL UMing CN"});
    font.setPointSize(points);
    return font;
}
