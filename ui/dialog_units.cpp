/*
 * Measures a font's average Latin letter width and its line height to build the base units that
 * convert dialog units to pixels, clamping both to at least 1.
 */
#include "ui/dialog_units.h"

#include <QFontMetrics>

namespace {

/// The average width of the Latin letters, rounded, as dialog base units define it.
int AverageCharWidth(const QFontMetrics& metrics) {
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int total = metrics.horizontalAdvance(letters);
    // Halving the per-letter-pair width rounds to nearest: 52 letters spanning 364 pixels give
    // 364/26=14, then (14+1)/2=7.
    return (total / 26 + 1) / 2;
}

}  // namespace

DialogBaseUnits::DialogBaseUnits(const QFont& dialogFont)
    : DialogBaseUnits(AverageCharWidth(QFontMetrics(dialogFont)),
                      QFontMetrics(dialogFont).height()) {}

// The clamp keeps a zero or negative measurement from turning every converted size into 0.
DialogBaseUnits::DialogBaseUnits(int averageCharWidth, int charHeight)
    : averageCharWidth_(averageCharWidth > 0 ? averageCharWidth : 1),
      charHeight_(charHeight > 0 ? charHeight : 1) {}

QRect DialogBaseUnits::ToPixels(int x, int y, int width, int height) const {
    return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(width), ToPixelsY(height));
}
