#pragma once

#include <QFont>
#include <QRect>

/// Converts dialog units to pixels for one dialog font, the way dialog templates are laid out:
/// a horizontal unit is a quarter of the font's average character width, a vertical unit an
/// eighth of its character height. Layouts therefore keep their proportions at any font size
/// and screen scale.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    /// Pixels of `x` horizontal dialog units (rounded).
    int ToPixelsX(int x) const;
    /// Pixels of `y` vertical dialog units (rounded).
    int ToPixelsY(int y) const;
    /// A rectangle given in dialog units (position and size) in pixels.
    QRect ToPixels(int x, int y, int width, int height) const;

    /// Average width of the Latin letters of the font, in pixels.
    int CharWidth() const { return charWidth; }
    /// Height of a line of the font, in pixels.
    int CharHeight() const { return charHeight; }

private:
    int charWidth;
    int charHeight;
};
