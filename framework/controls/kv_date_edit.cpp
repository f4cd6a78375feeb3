// The date, time and time-stamp edits.
#include "framework/controls/kv_date_edit.h"

#include <algorithm>
#include <cstdio>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/core/date_format.h"
#include "framework/controls/guarded_call.h"
#include "framework/core/translate.h"
#include "platform/delphi_format.h"
#include "platform/format_settings.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// Builds edit masks from the user's date and time formats, checks the typed text when an edit is
// left, and converts between that text and the data layer's records. Leaving goes through
// KvIgnoreKillFocus, which calls the subclass's Check; a failed check reports through
// DoInvalidInput and refuses. The getters parse the text again instead of keeping a parsed value,
// so a passed check should come first. The date edit stores its own format and empty text, both
// rebuilt by BuildMask, while the time and time-stamp edits work from the shared settings at each
// call and set their mask in the constructor.
bool IsFormatLetter(char c) {
    // Months and minutes share the letter m, so one test serves date and time formats alike;
    // separators and blanks fall through and stay in the mask as they are.
    return c == 'M' || c == 'm' || c == 'd' || c == 'h' || c == 's' || c == 'y' || c == 'D' || c == 'H' ||
           c == 'S' || c == 'Y';
}

// The format with every format letter replaced by c.
std::string ReplaceLetters(const std::string& format, char c) {
    // Length and separators are kept, so mask and empty text line up place for place: "hh:mm:ss"
    // gives "99:99:99" with '9' and "  :  :  " with a blank.
    std::string result = format;
    for (char& ch : result) {
        if (IsFormatLetter(ch))
            ch = c;
    }
    return result;
}

int CurrentYear() {
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(Date(), year, month, day);
    return year;
}

void ReplaceFirst(std::string& s, const std::string& what, const std::string& with) {
    // A part that is not in the format is left alone, so BuildMask can ask for "dd" or "MM"
    // without testing first.
    const size_t p = s.find(what);
    if (p != std::string::npos)
        s.replace(p, what.size(), with);
}

// Escapes each digit with a backslash so that the mask shows it instead of taking it as a place: 4
// in two digits becomes "\0\4". Unescaped, a fixed 9 would look like a digit place.
std::string Literals(int value, int digits) {
    // The zero padding gives the loop at least digits characters to copy; digits must stay below 8
    // to leave room for the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%0*d", digits, value);
    std::string result;
    for (int i = 0; i < digits; ++i) {
        result += '\\';
        result += text[i];
    }
    return result;
}

} // namespace

TKvDateTimeEdit::TKvDateTimeEdit(QWidget* parent) : TKvBasisMaskEdit(parent) {}

bool TKvDateTimeEdit::KvIgnoreKillFocus(QWidget* target) {
    // True means the edit refuses to be left. The check runs with reformatting, so a partly typed
    // but valid text is completed before the exit event sees it.
    if (!Check(true))
        return true;
    // The event runs before the base class has answered, so a handler can be called although the
    // base class then still refuses.
    if (target != nullptr)
        DoExitWithNormalValue();
    return TKvBasisMaskEdit::KvIgnoreKillFocus(target);
}

void TKvDateTimeEdit::DoInvalidInput() {
    const std::string name = ClassName();
    // A handler takes the place of the warning box; with neither a handler nor a warning hook the
    // refusal is silent.
    if (OnInvalidInput) {
        const std::string opening = ">> " + name + ".DoInvalidInput. FOnInvalidInput";
        const std::string closing = "<< " + name + ".DoInvalidInput. FOnInvalidInput";
        const std::string failure = "***** " + name + ".DoInvalidInput. FOnInvalidInput, Unhandled App Exception: ";
        GuardedEvent(this, {opening, closing, failure}, OnInvalidInput, static_cast<QObject*>(this), Text());
        return;
    }
    // The text is translated before Format fills in the input, so a translation has to keep the
    // %0:s placeholder.
    if (MessageHooks().warning)
        MessageHooks().warning(Translate("¤0 Advarsel"), Format(Translate(InvalidText()), {Text().toStdString()}));
}

void TKvDateTimeEdit::DoExitWithNormalValue() {
    const std::string name = ClassName();
    const std::string opening = ">> " + name + ".DoExitWithNormalValue. FOnExitWithNormalValue";
    const std::string closing = "<< " + name + ".DoExitWithNormalValue. FOnExitWithNormalValue";
    const std::string failure =
        "***** " + name + ".DoExitWithNormalValue. FOnExitWithNormalValue, Unhandled App Exception: ";
    GuardedEvent(this, {opening, closing, failure}, OnExitWithNormalValue, static_cast<QObject*>(this));
}

// The remembered year starts as the current one, so a day-month edit that was never given a date
// still has a year to answer.
TKvDate::TKvDate(QWidget* parent) : TKvDateTimeEdit(parent), rememberedYear_(CurrentYear()) {
    SetKvDateFormat(dpDayMonthYear);
}

void TKvDate::SetKvDateFormat(TKvDateProperty value) {
    dateProperty_ = value;
    BuildMask();
}

void TKvDate::SetFixedParts(const TDateRec& date) {
    fixedYear_ = date.year;
    fixedMonth_ = date.month;
    fixedDay_ = date.day;
    BuildMask();
}

// Works in a fixed order: normalise the format, store it, turn fixed parts into literals, turn the
// remaining letters into places, then blank the places for the empty text. "d-M-yyyy" gives the
// format "dd-MM-yyyy", the mask "99-99-9999" and the empty text "  -  -    ".
void TKvDate::BuildMask() {
    const FormatSettings& settings = DefaultFormatSettings();
    // A copy, because the edits below must not reach the shared settings.
    std::string f = settings.shortDateFormat;
    // A date format spells the month "m" or "M" alike.
    for (char& c : f) {
        if (c == 'm')
            c = 'M';
    }
    // A one-letter day or month is doubled to get two places. Without the test for "dd" first,
    // "dd" would grow to "ddd".
    if (f.find("dd") == std::string::npos)
        ReplaceFirst(f, "d", "dd");
    if (f.find("MM") == std::string::npos)
        ReplaceFirst(f, "M", "MM");
    // Dropping the year leaves its separator behind, which the steps below clear away:
    // "dd-MM-yyyy" becomes "dd-MM-" and then "dd-MM".
    if (dateProperty_ == dpDayMonth)
        f.erase(std::remove(f.begin(), f.end(), 'y'), f.end());
    f.erase(std::remove(f.begin(), f.end(), ' '), f.end());
    // A year taken from the middle leaves two separators side by side. The search restarts after
    // each erase, so longer runs shrink to one as well.
    const std::string twice(2, settings.dateSeparator);
    for (size_t p = f.find(twice); p != std::string::npos; p = f.find(twice))
        f.erase(p, 1);
    while (!f.empty() && f.front() == settings.dateSeparator)
        f.erase(0, 1);
    while (!f.empty() && f.back() == settings.dateSeparator)
        f.pop_back();
    // Stored before the fixed parts go in: the text holds their digits too, so Parse needs the
    // whole format.
    dateFormat_ = f;

    std::string mask = f;
    // The fixed parts must be replaced while the letters are still there; after the loop below,
    // day, month and year places all look alike.
    if (fixedDay_ > 0)
        ReplaceFirst(mask, "dd", Literals(fixedDay_, 2));
    if (fixedMonth_ > 0)
        ReplaceFirst(mask, "MM", Literals(fixedMonth_, 2));
    // The four-digit form is tried first, since "yy" would also match the start of "yyyy". For a
    // two-digit format 2004 is cut to 4 and written as "\0\4".
    if (fixedYear_ > 0) {
        if (mask.find("yyyy") != std::string::npos)
            ReplaceFirst(mask, "yyyy", Literals(fixedYear_, 4));
        else
            ReplaceFirst(mask, "yy", Literals(fixedYear_ % 100, 2));
    }
    for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == '\\') {
            ++i;
            continue;
        }
        if (mask[i] == 'M' || mask[i] == 'd' || mask[i] == 'y')
            mask[i] = '9';
    }
    std::string empty = mask;
    for (size_t i = 0; i < empty.size(); ++i) {
        // The character after a backslash is a fixed digit. Skipping both keeps the nines of a
        // fixed 1999 from being blanked as places.
        if (empty[i] == '\\') {
            ++i;
            continue;
        }
        if (empty[i] == '9')
            empty[i] = ' ';
    }
    emptyText_ = QString::fromStdString(empty);
    SetEditMask(QStringLiteral("!") + QString::fromStdString(mask));
}

bool TKvDate::IsEmptyField() const {
    const QString text = Text();
    if (text == emptyText_)
        return true;
    // With fixed parts an untouched field still shows their digits, as in "  -  -2004", so it
    // needs the second comparison below.
    if (fixedYear_ == 0 && fixedMonth_ == 0 && fixedDay_ == 0)
        return false;
    FormatSettings settings = DefaultFormatSettings();
    settings.shortDateFormat = dateFormat_;
    // A part that is not fixed stays 0 in the packed number: a fixed year 2004 alone gives
    // 20040000.
    const std::int32_t packed = fixedYear_ * 10000 + fixedMonth_ * 100 + fixedDay_;
    // The open parts get values that make a real date with the fixed ones: January has room for
    // day 31, and the leap year 2000 for 29 February.
    const TDateRec date{static_cast<std::int16_t>(fixedYear_ > 0 ? fixedYear_ : 2000),
                        static_cast<std::uint16_t>(fixedMonth_ > 0 ? fixedMonth_ : 1),
                        static_cast<std::uint16_t>(fixedDay_ > 0 ? fixedDay_ : 1)};
    const std::string fixedOnly =
        FormatPartialDateField(date, dateProperty_ == dpDayMonth ? DateModeDayMonth : DateModeShort, packed, settings);
    return text.compare(QString::fromStdString(fixedOnly), Qt::CaseInsensitive) == 0;
}

TDateTime TKvDate::Parse(const std::string& text) const {
    FormatSettings settings = DefaultFormatSettings();
    settings.shortDateFormat = dateFormat_;
    if (dateProperty_ == dpDayMonth) {
        // Without a year the date is read in the year 2000, so 29 February is a date.
        settings.shortDateFormat += settings.dateSeparator;
        settings.shortDateFormat += "yyyy";
        // "29-02" is read as "29-02-2000". The added year also passes the window in CheckDate, and
        // GetODBCDate replaces it.
        return ParseShortDate(text + settings.dateSeparator + "2000", settings);
    }
    return ParseShortDate(text, settings);
}

bool TKvDate::CheckDate(bool reformat) {
    if (IsEmptyField())
        return true;
    const FormatSettings& settings = DefaultFormatSettings();
    const std::string text = Text().toStdString();
    size_t start = 0;
    // The <= lets an empty section after a final separator be examined too. A blank section is
    // refused here, before any parsing: "01-01-    " fails at the year.
    while (start <= text.size()) {
        size_t end = text.find(settings.dateSeparator, start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        if (part.find_first_not_of(' ') == std::string::npos) {
            DoInvalidInput();
            return false;
        }
        start = end + 1;
    }
    TDateTime parsed = 0;
    try {
        parsed = Parse(text);
    } catch (const EConvertError&) {
        DoInvalidInput();
        return false;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(parsed, year, month, day);
    // 1 January 1901 lies outside the accepted years but is let through as a missing date.
    const bool missing = year == 1901 && month == 1 && day == 1;
    // The accepted years are 1970 to 2069, the same hundred years in which two-digit years are
    // expected to fall.
    if (year > 2069 || (year <= 1969 && !missing)) {
        DoInvalidInput();
        return false;
    }
    // A text without blanks is left as typed; "05-03-04  " has two and becomes "05-03-2004".
    if (reformat && text.find(' ') != std::string::npos)
        SetText(QString::fromStdString(FormatDateTime(dateFormat_, parsed, settings)));
    return true;
}

void TKvDate::GetODBCDate(TDateRec& date) {
    if (IsEmptyField()) {
        date = MissingDate;
        return;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(Parse(Text().toStdString()), year, month, day);
    // The parsed year is just the 2000 added by Parse, so the year of the last date put in is
    // answered instead.
    if (dateProperty_ == dpDayMonth)
        year = rememberedYear_;
    date = {static_cast<std::int16_t>(year), static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(day)};
}

void TKvDate::SetODBCDate(const TDateRec& date) {
    if (date == MissingDate) {
        SetText(emptyText_);
        return;
    }
    TDateTime value = 0;
    // A record that is no calendar date is reported and shown as empty, so the old text does not
    // remain.
    if (!TryEncodeDate(date.year, date.month, date.day, value)) {
        KvError("SetODBCDate");
        SetText(emptyText_);
        return;
    }
    SetText(QString::fromStdString(FormatDateTime(dateFormat_, value, DefaultFormatSettings())));
    // Missing and refused records return earlier and leave the remembered year as it was.
    if (Text() != emptyText_)
        rememberedYear_ = date.year;
}

TKvTime::TKvTime(QWidget* parent) : TKvDateTimeEdit(parent) {
    SetEditMask(QStringLiteral("!") + QString::fromStdString(ReplaceLetters(DefaultFormatSettings().longTimeFormat, '9')));
}

QString TKvTime::EmptyTimeText() {
    return QString::fromStdString(ReplaceLetters(DefaultFormatSettings().longTimeFormat, ' '));
}

QString TKvTime::FillEmptyFields(const QString& text) const {
    // The leading "!" of the mask has no counterpart in the text; dropping it makes the indexes of
    // both match.
    return FillEmptyPlaces(EditMask().mid(1), text);
}

// Goes through the mask one run of '9' at a time. "14:  :  " becomes "14:0 :0 ", while a run with
// any digit, such as "1 ", is left alone.
QString FillEmptyPlaces(const QString& mask, const QString& text) {
    QString result = text;
    for (int i = 0; i < mask.size() && i < result.size();) {
        if (mask.at(i) != QLatin1Char('9')) {
            ++i;
            continue;
        }
        int end = i;
        bool blank = true;
        while (end < mask.size() && mask.at(end) == QLatin1Char('9')) {
            // A run that reaches past the end of the text does not count as blank, so it is left
            // unfilled.
            blank = blank && end < result.size() && result.at(end) == QLatin1Char(' ');
            ++end;
        }
        if (blank)
            result[i] = QLatin1Char('0');
        i = end;
    }
    return result;
}

bool TKvTime::CheckTime(bool reformat) {
    if (Text() == EmptyTimeText())
        return true;
    const QString completed = FillEmptyFields(Text());
    TDateTime value = 0;
    // The completed text is not yet in the edit, so a refusal reports the input as it was typed.
    if (!TryStrToTime(completed.toStdString(), value, DefaultFormatSettings())) {
        DoInvalidInput();
        return false;
    }
    if (reformat) {
        // Blanks can remain after the filling, as in "14:0 :0 "; then the parsed value is written
        // out in full as "14:00:00".
        SetText(completed);
        if (completed.contains(QLatin1Char(' ')))
            SetText(QString::fromStdString(TimeToStr(value, DefaultFormatSettings())));
    }
    return true;
}

void TKvTime::GetODBCTime(TTimeRec& time) {
    if (Text() == EmptyTimeText()) {
        time = MissingTime;
        return;
    }
    // Fills the blanks just as CheckTime does, so a partly typed time reads the same whether or
    // not it was reformatted.
    const TDateTime value = StrToTime(FillEmptyFields(Text()).toStdString(), DefaultFormatSettings());
    int hour = 0;
    int minute = 0;
    int second = 0;
    int ms = 0;
    DecodeTime(value, hour, minute, second, ms);
    time = {static_cast<std::uint16_t>(hour), static_cast<std::uint16_t>(minute), static_cast<std::uint16_t>(second)};
}

void TKvTime::SetODBCTime(const TTimeRec& time) {
    if (time == MissingTime) {
        SetText(EmptyTimeText());
        return;
    }
    TDateTime value = 0;
    if (!TryEncodeTime(time.hour, time.minute, time.second, 0, value)) {
        KvError("SetODBCTime");
        SetText(EmptyTimeText());
        return;
    }
    SetText(QString::fromStdString(TimeToStr(value, DefaultFormatSettings())));
}

TKvTimeStamp::TKvTimeStamp(QWidget* parent) : TKvDateTimeEdit(parent) {
    const FormatSettings& settings = DefaultFormatSettings();
    SetEditMask(QStringLiteral("!") +
                QString::fromStdString(ReplaceLetters(settings.shortDateFormat + " " + settings.longTimeFormat, '9')));
}

QString TKvTimeStamp::EmptyTimeStampText() {
    const FormatSettings& settings = DefaultFormatSettings();
    return QString::fromStdString(ReplaceLetters(settings.shortDateFormat, ' ') + " " +
                                  ReplaceLetters(settings.longTimeFormat, ' '));
}

// The date part is read as the date edit reads it and the time part as the time edit does, so a
// one-digit day, month or hour typed with its separator (a blank left in its place) is a stamp.
bool TKvTimeStamp::ReadStamp(TDateTime& value) const {
    const FormatSettings& settings = DefaultFormatSettings();
    // The date takes as many characters as its format, 10 for "dd-MM-yyyy", so the blank between
    // date and time must stand at index 10.
    const int dateLength = static_cast<int>(ReplaceLetters(settings.shortDateFormat, ' ').size());
    const QString text = Text();
    TDateTime date = 0;
    TDateTime time = 0;
    // The length is tested first, which keeps at() inside the text.
    if (text.size() <= dateLength || text.at(dateLength) != QLatin1Char(' ') ||
        !TryStrToDate(text.left(dateLength).toStdString(), date, settings))
        return false;
    // Skips the "!", the date places and the blank between the parts, leaving "99:99:99" to match
    // the time text.
    const QString timeMask = EditMask().mid(1 + dateLength + 1);
    if (!TryStrToTime(FillEmptyPlaces(timeMask, text.mid(dateLength + 1)).toStdString(), time, settings))
        return false;
    // A date counts whole days and a time is a fraction of a day, so the sum holds both. value is
    // written on success alone.
    value = date + time;
    return true;
}

bool TKvTimeStamp::CheckTimeStamp() {
    if (Text() == EmptyTimeStampText())
        return true;
    TDateTime value = 0;
    if (!ReadStamp(value)) {
        DoInvalidInput();
        return false;
    }
    const FormatSettings& settings = DefaultFormatSettings();
    // The stamp is written in full whatever reformat flag Check was given.
    const QString formatted = QString::fromStdString(
        FormatDateTime(settings.shortDateFormat + " " + settings.longTimeFormat, value, settings));
    if (Text() != formatted)
        SetText(formatted);
    return true;
}

void TKvTimeStamp::GetODBCDateTime(TTimeStampRec& stamp) {
    if (Text() == EmptyTimeStampText()) {
        stamp = MissingTimestamp;
        return;
    }
    TDateTime value = 0;
    // Unlike the check, which warns the user, a getter called on an unreadable text raises the
    // error to its caller.
    if (!ReadStamp(value))
        throw EConvertError("'" + Text().toStdString() + "' is not a valid date and time");
    stamp = DateTimeToTimestamp(value);
}

void TKvTimeStamp::SetODBCDateTime(const TTimeStampRec& stamp) {
    if (stamp == MissingTimestamp) {
        SetText(EmptyTimeStampText());
        return;
    }
    TDateTime date = 0;
    TDateTime time = 0;
    // Both halves must encode before the text is touched. The record's fraction is not passed on,
    // so it is lost here.
    if (!TryEncodeDate(stamp.year, stamp.month, stamp.day, date) ||
        !TryEncodeTime(stamp.hour, stamp.minute, stamp.second, 0, time)) {
        KvError("SetODBCDateTime");
        SetText(EmptyTimeStampText());
        return;
    }
    SetText(QString::fromStdString(DateTimeToStr(date + time, DefaultFormatSettings())));
}

} // namespace kv
