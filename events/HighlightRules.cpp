/*
 * Finds the first colour rule a line matches, and writes rules to settings texts and reads them
 * back. The constructor prepares one needle per rule, and firstMatch looks for it in the line as
 * it stands or in a lowered copy, so needle and line must be lowered by the same function.
 * toStrings and fromStrings share one format of five parts, so a change to one needs the same
 * change in the other.
 */
#include "events/HighlightRules.h"

#include "events/EventLine.h"
#include "events/TextOperations.h"

namespace {

constexpr std::uint32_t Warm = 0xF4A259;
constexpr std::uint32_t Subdued = 0x8C8C8C;

} // namespace

HighlightRules::HighlightRules(QList<HighlightRule> rules)
    : rules_(std::move(rules)) {
    // needles_ runs index for index with rules_; firstMatch reads both with the same i.
    for (const HighlightRule& rule : rules_)
        needles_ << (rule.matchCase ? rule.text : asciiLower(rule.text));
}

HighlightRules HighlightRules::defaults() {
    using F = HighlightRule::Field;
    using P = HighlightRule::Paint;
    // The order decides: a Login line that holds "failed" stops at the second rule and gets the
    // warm background, never reaching the subdued text of the fourth.
    return HighlightRules({{QStringLiteral("Error"), false, F::Type, P::Background, Warm},
                           {QStringLiteral("failed"), false, F::Line, P::Background, Warm},
                           {QStringLiteral("deadlock"), false, F::Line, P::Background, Warm},
                           {QStringLiteral("Login"), false, F::Type, P::Text, Subdued},
                           {QStringLiteral("Logout"), false, F::Type, P::Text, Subdued}});
}

int HighlightRules::firstMatch(LineText line) const {
    if (rules_.isEmpty())
        return -1;
    const QString whole = line.toString();
    const QString lowered = asciiLower(whole);
    const EventSplit s = locateEventFields(line);
    for (qsizetype i = 0; i < rules_.size(); ++i) {
        const HighlightRule& rule = rules_[i];
        const QString& needle = needles_[i];
        // A rule with an empty text matches no line, whatever containsText would answer for it.
        if (needle.isEmpty())
            continue;
        // The Type's place is measured on the line itself and used on either copy, so lowering has
        // to keep every unit where it was.
        QStringView text = rule.matchCase ? QStringView(whole) : QStringView(lowered);
        if (rule.field == HighlightRule::Field::Type)
            text = text.mid(s.typeStart, s.typeLength);
        if (containsText(text, needle))
            return int(i);
    }
    return -1;
}

QStringList HighlightRules::toStrings() const {
    QStringList texts;
    // The first default rule becomes "type|back|#f4a259|fold|Error". The rule's text is filled in
    // last, so a "%1" inside it is not taken for a place to fill.
    for (const HighlightRule& rule : rules_)
        texts << QStringLiteral("%1|%2|#%3|%4|%5")
                     .arg(rule.field == HighlightRule::Field::Type ? u"type" : u"line")
                     .arg(rule.paint == HighlightRule::Paint::Text ? u"text" : u"back")
                     .arg(rule.rgb, 6, 16, QLatin1Char('0'))
                     .arg(rule.matchCase ? u"case" : u"fold")
                     .arg(rule.text);
    return texts;
}

HighlightRules HighlightRules::fromStrings(const QStringList& texts) {
    QList<HighlightRule> rules;
    for (const QString& text : texts) {
        // The text goes last, so it may hold the separator itself.
        const QStringList parts = text.split(QLatin1Char('|'));
        if (parts.size() < 5)
            continue;
        HighlightRule rule;
        const QString& field = parts[0];
        const QString& paint = parts[1];
        const QString& colour = parts[2];
        const QString& fold = parts[3];
        bool ok = false;
        rule.rgb = colour.mid(1).toUInt(&ok, 16);
        if ((field != u"type" && field != u"line") || (paint != u"text" && paint != u"back") ||
            !colour.startsWith(QLatin1Char('#')) || colour.size() != 7 || !ok ||
            (fold != u"case" && fold != u"fold"))
            continue;
        rule.field = field == u"type" ? HighlightRule::Field::Type : HighlightRule::Field::Line;
        rule.paint =
            paint == u"text" ? HighlightRule::Paint::Text : HighlightRule::Paint::Background;
        rule.matchCase = fold == u"case";
        // Takes everything from the fifth part on, separators included:
        // "line|back|#f4a259|fold|a|b" gives the text "a|b".
        rule.text = text.section(QLatin1Char('|'), 4);
        rules << rule;
    }
    return HighlightRules(std::move(rules));
}
