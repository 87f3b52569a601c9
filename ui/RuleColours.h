#pragma once

#include "events/HighlightRules.h"
#include "ui/EventListView.h"

#include <QColor>
#include <QPalette>

// A highlight rule's colour made readable on a palette, light or dark, the
// same wherever it is drawn.

// For a row: a background laid faintly over the palette's base, or a text
// colour drawn toward the palette's text.
RowColours rowColoursOf(const HighlightRule& rule, const QPalette& palette);

// For the strip's marks: the colour drawn a little toward the palette's text.
QColor markColourOf(const HighlightRule& rule, const QPalette& palette);
