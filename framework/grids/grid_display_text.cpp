// The text a grid shows for a field value.
#include "framework/grids/grid_display_text.h"

#include <cstring>

#include "datalayer/general/date_records.h"
#include "framework/controls/field_format.h"
#include "framework/controls/number_format.h"
#include "framework/core/date_format.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// Turns a raw field value into the text a cell shows. DisplayText picks a formatter by type
// letter; Read first copies the bytes into a typed value, because a field inside a record need not
// be aligned, and ErrorOnBadTime keeps an impossible time from stopping the paint.
// DropDownDisplayText and DecimalAlignedLeft work on finished text: one cuts out the part to show,
// the other computes where a number is drawn.
template <class T> T Read(const void* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// The formatter comes in as a callable so that it runs inside the try; exceptions other than
// EConvertError still reach the caller.
template <class Format> std::string ErrorOnBadTime(Format format) {
    try {
        return format();
    } catch (const EConvertError&) {
        return "Error";
    }
}

} // namespace

std::string DisplayText(char typeLetter, const void* data, int precision, int decimals,
                        bool showThousandSeparator, bool& symbolFont) {
    // Set before the null test, so an empty B or M cell reports the symbol font too.
    symbolFont = typeLetter == 'B' || typeLetter == 'M';
    if (data == nullptr)
        return {};
    auto separated = [showThousandSeparator](std::string text) {
        return showThousandSeparator ? InsertThousandSeparators(text) : text;
    };
    switch (typeLetter) {
    case 'B':
        return FormatBoolField(data, precision != 0, decimals);
    case 'C':
    case 'M':
        return FormatCharField(static_cast<const char*>(data));
    case 'D':
        return FormatPartialDateField(Read<TDateRec>(data), precision, decimals);
    case 'I':
        return separated(FormatIntegerField(Read<std::int32_t>(data), precision, decimals));
    case 'N':
        return separated(FormatNumberField(Read<std::int32_t>(data), precision, decimals));
    case 'R':
        return separated(FormatRealField(Read<double>(data), precision, decimals));
    case 'P':
        return FormatPCharField(static_cast<const char*>(data));
    case 'S':
        return ErrorOnBadTime([&] { return FormatTimeStampField(Read<TTimeStampRec>(data)); });
    case 'T':
        return ErrorOnBadTime([&] { return FormatTimeField(Read<TTimeRec>(data)); });
    case 'U':
        // The pool takes decimals as the spin step for this letter, so 0 is passed here instead.
        return FormatNumberField(Read<std::int32_t>(data), precision, 0);
    case 'X':
        return {};
    default:
        return "Unknown type";
    }
}

std::string DropDownDisplayText(std::string_view text) {
    const std::size_t tab = text.find('\t');
    if (tab == std::string_view::npos)
        return std::string(text);
    // The star is sought from the start of the text, so it may also stand before the tab.
    const std::size_t star = text.find('*');
    if (star == std::string_view::npos)
        return std::string(text.substr(0, tab));
    const std::size_t end = text.find('\t', star + 1);
    return std::string(text.substr(star + 1, end == std::string_view::npos ? end : end - star - 1));
}

int DecimalAlignedLeft(const QFontMetrics& metrics, const QString& text, int decimals, QChar separator,
                       int right, int width) {
    return DecimalAlignedLeft([&metrics](const QString& t) { return metrics.horizontalAdvance(t); }, text,
                              decimals, separator, right, width);
}

int DecimalAlignedLeft(const std::function<int(const QString&)>& advance, const QString& text, int decimals,
                       QChar separator, int right, int width) {
    QString padded = text;
    // With 6 pixels a character and right at 100, "12" at 2 decimals is measured as "12.00" and
    // starts at 70; "3.25" starts at 76, so both separators stand at 82.
    if (decimals > 0) {
        if (!padded.contains(separator))
            padded += separator;
        while (padded.size() - padded.indexOf(separator) - 1 < decimals)
            padded += '0';
    }
    // One character stays even if it is wider than the column, so the loop ends.
    while (padded.size() > 1 && advance(padded) > width)
        padded.chop(1);
    return right - advance(padded);
}

} // namespace kv
