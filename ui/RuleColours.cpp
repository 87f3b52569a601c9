/*
 * Blends a rule's own colour with colours of the palette, so that the result follows a light or a
 * dark theme.
 */
#include "ui/RuleColours.h"

namespace {

// Share 0 gives a and share 1 gives b: from 1.0 toward 0.0 with share 0.45, a channel becomes
// 0.55.
QColor mixed(const QColor& a, const QColor& b, double share) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * share),
                            float(a.greenF() + (b.greenF() - a.greenF()) * share),
                            float(a.blueF() + (b.blueF() - a.blueF()) * share));
}

QColor ownColour(const HighlightRule& rule) {
    return QColor::fromRgb(QRgb(rule.rgb));
}

} // namespace

RowColours rowColoursOf(const HighlightRule& rule, const QPalette& palette) {
    if (rule.paint == HighlightRule::Paint::Background)
        return {mixed(palette.color(QPalette::Base), ownColour(rule), 0.45), QColor()};
    return {QColor(), mixed(palette.color(QPalette::Text), ownColour(rule), 0.7)};
}

QColor markColourOf(const HighlightRule& rule, const QPalette& palette) {
    return mixed(ownColour(rule), palette.color(QPalette::Text), 0.3);
}
