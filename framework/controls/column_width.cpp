// The pixel width of a grid column from its display and edit types.
#include "framework/controls/column_width.h"

#include <QFontMetrics>

#include <algorithm>

namespace kv {

namespace {

// The length of the format pattern stands for the length of a date: "dd-mm-yyyy" counts as 10.
int DateChars(const FormatSettings& settings) {
    return static_cast<int>(settings.shortDateFormat.size());
}

int TimeChars(const FormatSettings& settings) {
    return static_cast<int>(settings.longTimeFormat.size());
}

// Gives the characters that the displayed value needs. For 'S' it is date, one separator and time:
// with "dd-mm-yyyy" and "hh:mm:ss" that is 10 + 1 + 8 = 19. An unknown type gives 0, so the edit
// type alone decides the width.
int BaseTypeChars(char baseType, int baseWidth, const FormatSettings& settings) {
    switch (baseType) {
    case 'B':
    case 'M':
        return 3;
    case 'C':
    case 'U':
        return baseWidth;
    case 'D':
        return DateChars(settings);
    case 'I':
    case 'N':
    case 'R':
        return baseWidth + 2;
    case 'L':
    case 'P':
        return 8;
    case 'S':
        return DateChars(settings) + TimeChars(settings) + 1;
    case 'T':
        return TimeChars(settings);
    default:
        return 0;
    }
}

// The cases differ from the display ones: 'U' adds 3 here, and 'L' and 'P' build on the display
// count, so that must be worked out first. A displayed 'L' of 8 gives 10.
int EditTypeChars(char editType, int editWidth, int baseChars, const FormatSettings& settings) {
    switch (editType) {
    case 'B':
    case 'M':
        return 3;
    case 'C':
        return editWidth;
    case 'D':
        return DateChars(settings);
    case 'I':
    case 'N':
    case 'R':
        return editWidth + 2;
    case 'L':
    case 'P':
        return baseChars + 2;
    case 'S':
        return DateChars(settings) + TimeChars(settings) + 1;
    case 'T':
        return TimeChars(settings);
    case 'U':
        return editWidth + 3;
    default: // ' ' is a column without an editor
        return 0;
    }
}

// The characters of count that fall in the 1-based places first..last.
int CharsInRange(int count, int first, int last) {
    // For a count of 10 the places 9 to 23 hold 10 - 9 + 1 = 2 characters. For a count of 5 the
    // sum is -3, which is raised to 0.
    return std::max(0, std::min(count, last) - first + 1);
}

} // namespace

int XWidth(const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('X'));
}

// Later characters get less room, as the wider of the two counts is split into bands. With an X of
// 8 pixels and 10 characters it is 3 * 9 + 5 * 8 + 2 * 5 = 77. The lower limits 4 and 2 keep a
// narrow font from giving zero or negative widths.
int FieldDisplayWidth(int xWidth, char baseType, char editType, int scalePercent, int editWidth,
                      int baseWidth, const FormatSettings& settings) {
    const int baseChars = BaseTypeChars(baseType, baseWidth, settings);
    const int count = std::max(baseChars, EditTypeChars(editType, editWidth, baseChars, settings));
    const int pixels = CharsInRange(count, 1, 3) * (xWidth + 1) + CharsInRange(count, 4, 8) * xWidth +
                       CharsInRange(count, 9, 23) * std::max(xWidth - 3, 4) +
                       CharsInRange(count, 24, count) * std::max(xWidth - 5, 2);
    // The margin of 4 is scaled too, and the fraction is dropped: 81 at 125 percent gives 101.
    return (pixels + 4) * scalePercent / 100;
}

} // namespace kv
