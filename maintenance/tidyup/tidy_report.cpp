// Formatting the tidy-up's report lines.
#include "maintenance/tidyup/tidy_report.h"

#include <cstring>

#include "framework/core/date_format.h"
#include "framework/core/translate.h"
#include "platform/code_page.h"

namespace kv {

// Turns a step's text and arguments into a finished line for the sink. The text is translated with
// its placeholders still in it; Total adds the count and plural ending and passes through Line,
// which does nothing without a sink.
void TTidyReport::Line(const std::string& text, const std::vector<FormatArg>& args) const {
    if (sink_)
        sink_(Format(Translate(text), args));
}

void TTidyReport::Total(int32_t count, const std::string& text, const std::string& ending,
                        std::vector<FormatArg> more) const {
    if (count == 0)
        return;
    std::vector<FormatArg> args{count, count == 1 ? std::string() : ending};
    // These arguments follow the first two, so the text refers to them from %2 on.
    args.insert(args.end(), more.begin(), more.end());
    Line(text, args);
}

std::string LineDate(const TDateRec& date) {
    return FormatDateField(date, DateModeShort);
}

std::string LineText(const char* field, size_t size) {
    // strnlen stops at size, so a field filled to its last byte is not read beyond its end.
    return Cp1252ToUtf8(std::string_view(field, strnlen(field, size)));
}

} // namespace kv
