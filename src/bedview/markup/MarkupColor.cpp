/*
 * Parses colour strings from the tiles' markup. parseMarkupColor trims the text and then tries
 * four forms in turn. A "#" with exactly six hex digits is read as red, green and blue. A "$" with
 * one to eight hex digits is read with its lowest byte as red. A "cl"-prefixed name is looked up
 * in kNamedColors in any letter case. Last comes a name of letters only that QColor knows. Any
 * other text gives no colour.
 */
#include "bedview/markup/MarkupColor.h"

#include <QString>

#include <array>
#include <string>

namespace {

// The name is matched in any letter case against the text after the prefix.
struct NamedColor {
    const char *name; // without the "cl" prefix, lower case
    QRgb rgb;
};

// The standard and system colours of the Delphi palette. System colours take
// their usual Windows values, since templates written for that platform use them.
constexpr std::array<NamedColor, 38> kNamedColors{{
    {"black", 0x000000},        {"maroon", 0x800000},     {"green", 0x008000},         {"olive", 0x808000},
    {"navy", 0x000080},         {"purple", 0x800080},     {"teal", 0x008080},          {"gray", 0x808080},
    {"grey", 0x808080},         {"silver", 0xC0C0C0},     {"red", 0xFF0000},           {"lime", 0x00FF00},
    {"yellow", 0xFFFF00},       {"blue", 0x0000FF},       {"fuchsia", 0xFF00FF},       {"aqua", 0x00FFFF},
    {"white", 0xFFFFFF},        {"moneygreen", 0xC0DCC0}, {"skyblue", 0xA6CAF0},       {"cream", 0xFFFBF0},
    {"medgray", 0xA0A0A4},      {"ltgray", 0xC0C0C0},     {"dkgray", 0x808080},        {"window", 0xFFFFFF},
    {"windowtext", 0x000000},   {"btnface", 0xF0F0F0},    {"btntext", 0x000000},       {"btnshadow", 0xA0A0A0},
    {"btnhighlight", 0xFFFFFF}, {"highlight", 0x0078D7},  {"highlighttext", 0xFFFFFF}, {"graytext", 0x6D6D6D},
    {"infobk", 0xFFFFE1},       {"infotext", 0x000000},   {"menu", 0xF0F0F0},          {"menutext", 0x000000},
    {"windowframe", 0x646464},  {"background", 0x000000},
}};

std::optional<QColor> hexColor(QStringView digits, bool delphiOrder)
{
    bool ok = false;
    // toUInt fails on any non-hex character, which then gives no colour.
    const uint value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Example: "$000000FF" gives red 255 with green and blue 0; any byte above the third is
    // dropped.
    if (delphiOrder) // $00BBGGRR
        return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    // QColor built from a QRgb ignores alpha, so the colour is always opaque.
    return QColor(QRgb(value & 0xFFFFFF));
}

} // namespace

std::optional<QColor> parseMarkupColor(QStringView text)
{
    const QStringView value = text.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    if (value.front() == u'#') {
        // Only exactly six digits are accepted, so short forms such as "#FFF" give no colour.
        if (value.size() == 7)
            return hexColor(value.mid(1), false);
        return std::nullopt;
    }
    if (value.front() == u'$') {
        // A "$" alone, or one followed by more than eight digits, gives no colour.
        if (value.size() >= 2 && value.size() <= 9)
            return hexColor(value.mid(1), true);
        return std::nullopt;
    }
    QStringView name = value;
    // A text that is only "cl" skips the table. A "cl" name missing from the table still falls
    // through to the plain-name check below.
    if (name.size() > 2 && name.startsWith(u"cl", Qt::CaseInsensitive)) {
        const QStringView rest = name.mid(2);
        // Every row names a few colours: most entries differ in length.
        for (const NamedColor &entry : kNamedColors)
            if (rest.size() == qsizetype(std::char_traits<char>::length(entry.name)) &&
                rest.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
                return QColor(entry.rgb);
    }
    // Plain colour names ("white", "darkred"); QColor knows the SVG set.
    if (name.size() <= 32) {
        // Any character that is not a letter, such as a space or a digit, gives no colour before
        // QColor is asked.
        for (QChar c : name)
            if (!c.isLetter())
                return std::nullopt;
        // Names longer than 32 characters never reach this lookup.
        QColor plain = QColor::fromString(name);
        if (plain.isValid())
            return plain;
    }
    return std::nullopt;
}
