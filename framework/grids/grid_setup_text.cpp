/*
 * Turns the user's layout settings of a grid's columns into one flat byte text and back. Writing
 * appends the settings column by column; reading moves a forward-only cursor through the text and
 * takes them in the same order, so both sides must change together. Position alone tells what a
 * byte means. Reading fills copies of the columns and stores them only once the last one is
 * complete, so a refused text leaves the grid as it was.
 */
#include "framework/grids/grid_setup_text.h"

#include <cstring>
#include <optional>
#include <vector>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/number_format.h"
#include "framework/controls/scaling.h"
#include "framework/core/translate.h"
#include "platform/code_page.h"
#include "platform/number_text.h"

namespace kv {
namespace {

// Fixed separators: a setup written under one user's settings must read under another's.
FormatSettings SetupFormat() {
    FormatSettings settings = DanishFormatSettings();
    settings.decimalSeparator = ',';
    settings.thousandSeparator = '.';
    return settings;
}

char YesNo(bool value) {
    return value ? 'Y' : 'N';
}

std::string LimitText(double value, const TKvGridColumnApp& app, const FormatSettings& settings) {
    const bool numeric = app.EditType == 'N' || app.EditType == 'I' || app.EditType == 'R';
    return numeric ? FormatRealField(value, app.EditPrecision, app.EditDecimal, settings)
                   : FormatRealField(value, 0, 0, settings);
}

class SetupReader {
public:
    explicit SetupReader(std::string_view text) : text_(text) {}

    std::optional<bool> Flag() {
        if (pos_ >= text_.size())
            return std::nullopt;
        // A flag is one byte with no separator after it, and any byte other than Y reads as false.
        return text_[pos_++] == 'Y';
    }
    std::optional<std::string_view> Field() {
        // The closing separator is required: a last field without one fails even if it has
        // characters, which is how a cut text shows.
        const size_t end = text_.find(SetupSeparator, pos_);
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view field = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return field;
    }
    std::optional<int> Integer() {
        const auto field = Field();
        if (!field)
            return std::nullopt;
        int value = 0;
        for (char c : *field) {
            // Digits only, so a sign or a blank fails. The bound is tested before the
            // multiplication: the largest value let through is 100000000, which grows to at most
            // 1000000009 and still fits a 32-bit int.
            if (c < '0' || c > '9' || value > 100000000)
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return field->empty() ? std::nullopt : std::optional<int>(value);
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

bool ReadLimit(SetupReader& reader, double& limit, const FormatSettings& settings) {
    const auto field = reader.Field();
    if (!field)
        return false;
    // Parsed into a local so that a failed conversion cannot disturb limit. Only a field that is
    // missing altogether makes the result false.
    double value = 0;
    if (field->empty())
        limit = MissingFloat;
    else if (TryStrToFloat(*field, value, settings))
        limit = value;
    return true;
}

bool ReadColumn(SetupReader& reader, TKvGridColumnUsr& usr, const FormatSettings& settings) {
    // Each read moves the cursor, so these are separate statements in the order written by
    // BuildSetupText. An empty filter is present and thus no failure.
    const auto visible = reader.Flag();
    const auto fixed = reader.Flag();
    const auto atPos = reader.Integer();
    const auto displayPos = reader.Integer();
    const auto width = reader.Integer();
    const auto filter = reader.Field();
    if (!visible || !fixed || !atPos || !displayPos || !width || !filter)
        return false;
    const auto showUnit = reader.Flag();
    const auto sortDirection = reader.Flag();
    const auto omit = reader.Flag();
    if (!showUnit || !sortDirection || !omit)
        return false;
    usr.Visible = *visible;
    usr.Fixed = *fixed;
    usr.ColumnAtPos = *atPos;
    usr.DisplayPos = *displayPos;
    usr.Width = ScaleSize(*width);
    usr.Filter = Cp1252ToUtf8(*filter);
    usr.ShowUnit = *showUnit;
    usr.SortDirection = *sortDirection;
    usr.Omit = *omit;
    return ReadLimit(reader, usr.NormMax, settings) && ReadLimit(reader, usr.NormMin, settings);
}

} // namespace

std::string BuildSetupText(const TKvGridColumnArray& columns) {
    const FormatSettings settings = SetupFormat();
    // GetItem appends only past the count, which this loop never reaches.
    auto& list = const_cast<TKvGridColumnArray&>(columns);
    std::string text = std::to_string(columns.Count()) + SetupSeparator;
    for (int i = 1; i <= columns.Count(); ++i) {
        const TKvGridColumn& column = list.GetItem(i);
        const TKvGridColumnUsr& usr = column.Usr;
        text += YesNo(usr.Visible);
        text += YesNo(usr.Fixed);
        text += std::to_string(usr.ColumnAtPos) + SetupSeparator;
        text += std::to_string(usr.DisplayPos) + SetupSeparator;
        // Stored without the screen scale, so a width of 80 saved at 100 percent reads back as 120
        // at 150 percent.
        text += std::to_string(UnscaleSize(usr.Width)) + SetupSeparator;
        text += Utf8ToCp1252(usr.Filter) + SetupSeparator;
        text += YesNo(usr.ShowUnit);
        text += YesNo(usr.SortDirection);
        text += YesNo(usr.Omit);
        text += LimitText(usr.NormMax, column.App, settings) + SetupSeparator;
        text += LimitText(usr.NormMin, column.App, settings) + SetupSeparator;
    }
    return text;
}

int GetSetupText(const TKvGridColumnArray& columns, char* buf, int maxLen) {
    const std::string text = BuildSetupText(columns);
    const int length = static_cast<int>(text.size());
    // The returned length leaves out the terminating zero, so a text of 37 bytes needs maxLen 38.
    // With a null buf the call only tells the size.
    if (buf != nullptr && length + 1 <= maxLen)
        std::memcpy(buf, text.c_str(), text.size() + 1);
    return length;
}

bool ReadSetupText(TKvGridColumnArray& columns, std::string_view text) {
    if (text == "*")
        return true;
    const FormatSettings settings = SetupFormat();
    SetupReader reader(text);
    const auto count = reader.Integer();
    bool ok = count && *count == columns.Count();
    std::vector<TKvGridColumnUsr> read;
    for (int i = 1; ok && i <= columns.Count(); ++i) {
        // Starting from the column's present settings lets an unreadable limit keep its old value.
        TKvGridColumnUsr usr = columns.GetItem(i).Usr;
        ok = ReadColumn(reader, usr, settings);
        read.push_back(std::move(usr));
    }
    if (!ok) {
        KvError(Translate("¤3 Inkompatible opsætninger"));
        return false;
    }
    for (int i = 1; i <= columns.Count(); ++i)
        columns.GetItem(i).Usr = std::move(read[i - 1]);
    return true;
}

} // namespace kv
