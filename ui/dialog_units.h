#pragma once

#include <QFont>
#include <QRect>

/// The dialog font's base units: converts positions and sizes from dialog units to pixels.
/// A horizontal dialog unit is a quarter of the font's average character width, a vertical one an
/// eighth of its character height.
class DialogBaseUnits {
public:
    explicit DialogBaseUnits(const QFont& dialogFont);
    DialogBaseUnits(int averageCharWidth, int charHeight);

    int averageCharWidth() const { return averageCharWidth_; }
    int charHeight() const { return charHeight_; }

    int ToPixelsX(int dialogUnits) const { return dialogUnits * averageCharWidth_ / 4; }
    int ToPixelsY(int dialogUnits) const { return dialogUnits * charHeight_ / 8; }
    QRect ToPixels(int x, int y, int width, int height) const;

private:
    int averageCharWidth_;
    int charHeight_;
};
