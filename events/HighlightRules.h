#pragma once

#include "events/LineText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// One rule of the list's colours: rows whose Type (or whole line) holds a
// text are painted in a colour, behind the row or as its text.
struct HighlightRule {
    enum class Field : std::uint8_t { Type, Line };
    enum class Paint : std::uint8_t { Background, Text };

    QString text;
    // Otherwise "A" to "Z" match "a" to "z", as in the include filter.
    bool matchCase = false;
    Field field = Field::Line;
    Paint paint = Paint::Background;
    std::uint32_t rgb = 0; // 0xRRGGBB

    bool operator==(const HighlightRule&) const = default;
};

// The rules in order; the first that a row matches gives its colour.
class HighlightRules {
public:
    HighlightRules() = default;
    explicit HighlightRules(QList<HighlightRule> rules);

    // What a new user sees: errors and failures warm, logins and logouts subdued.
    static HighlightRules defaults();

    const QList<HighlightRule>& rules() const { return rules_; }
    bool isEmpty() const { return rules_.isEmpty(); }

    // The index of the first rule line matches, -1 when none does.
    int firstMatch(LineText line) const;

    // One text per rule, for the settings; a text that is not a rule is
    // skipped when read back.
    QStringList toStrings() const;
    static HighlightRules fromStrings(const QStringList& texts);

private:
    QList<HighlightRule> rules_;
    QStringList needles_; // each rule's text, lowered unless it matches case
};
