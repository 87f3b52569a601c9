/*
 * Chooses each font by asking whether its face is installed, then sets the size on whichever was
 * taken.
 */
#include "ui/WindowFonts.h"

#include <QFontDatabase>

namespace {

QFont fontOrSystem(const QString& family, int pointSize, QFontDatabase::SystemFont fallback) {
    // QFont given a missing family would quietly match some other face, perhaps a proportional one
    // for the list.
    QFont font =
        QFontDatabase::hasFamily(family) ? QFont(family) : QFontDatabase::systemFont(fallback);
    font.setPointSize(pointSize);
    return font;
}

} // namespace

QFont windowFont() {
    return fontOrSystem(QStringLiteral("Tahoma"), 8, QFontDatabase::GeneralFont);
}

QFont listFont() {
    return fontOrSystem(QStringLiteral("Courier New"), 9, QFontDatabase::FixedFont);
}
