#include "ui/dialog_units.h"

#include <QFontMetrics>

namespace {

/// `value * numerator / denominator`, rounded half away from zero.
int ScaleRounded(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average width is measured on the 52 Latin letters, rounded to whole pixels.
    const int alphabetWidth =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    charWidth = (alphabetWidth / 26 + 1) / 2;
    charHeight = metrics.height();
}

int DialogUnits::ToPixelsX(int x) const {
    return ScaleRounded(x, charWidth, 4);
}

int DialogUnits::ToPixelsY(int y) const {
    return ScaleRounded(y, charHeight, 8);
}

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
    // Edges are converted, not sizes, so controls that meet in dialog units meet in pixels.
    const int left = ToPixelsX(x);
    const int top = ToPixelsY(y);
    return QRect(left, top, ToPixelsX(x + width) - left, ToPixelsY(y + height) - top);
}
