// Reading the conversion files.
#include "maintenance/converters/comma_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "platform/code_page.h"
#include "platform/number_text.h"

namespace kv::upg {

namespace {

// Carriage return is trimmed too, because lines are split at the line feed alone and CRLF files
// leave one at each end. Text of nothing but blanks becomes empty.
std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

[[noreturn]] void OpenString() {
    throw EKvFatalErr("En streng kan ikke gå over flere linier.");
}

// The line without its comment: "//" outside a string starts one.
std::string CleanLine(const std::string& raw) {
    const std::string line = Trim(raw);
    bool inString = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            // A doubled quote inside a string stands for one quote and does not end it, so both
            // characters are passed over. In "a""b//c" the slashes are therefore still inside the
            // string and start no comment.
            if (inString && i + 1 < line.size() && line[i + 1] == '"')
                ++i;
            else
                inString = !inString;
        } else if (!inString && c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            return Trim(line.substr(0, i));
        }
    }
    if (inString)
        OpenString();
    return line;
}

} // namespace

TCommaFile::TCommaFile(const std::filesystem::path& file) {
    // The hook is looked up when a warning is raised, not here, so one installed later is still
    // used. Callers may replace ReportError, or empty it to silence the warnings.
    ReportError = [](const std::string& text) {
        if (MessageHooks().warning)
            MessageHooks().warning("", text);
    };
    // Binary mode hands over the bytes untouched for the code page conversion.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw EKvFatalErr("Fejl ved oprettelse af " + file.string());
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (in.bad())
        throw EKvFatalErr("Fejl ved oprettelse af " + file.string());
    // The files are Windows-1252; the fields go on as UTF-8.
    const std::string text = Cp1252ToUtf8(bytes);
    size_t start = 0;
    // The equal case handles text that ends in a line feed: "5;7" and a line feed make 4
    // characters, start reaches 4, and an empty last line is stored, which NextLine skips.
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        lines_.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

bool TCommaFile::NextLine() {
    while (next_ < lines_.size()) {
        std::string line = CleanLine(lines_[next_++]);
        if (line.empty())
            continue;
        // The reading position is reset only when a line is found, so at the end of the file the
        // last line's state stays as it was.
        line_ = std::move(line);
        pos_ = 0;
        endOfLine_ = false;
        return true;
    }
    return false;
}

// Fields are taken from left to right, and a separator inside quotes belongs to the field. For
// 12;"a;b" the first call stops at index 2 and sets pos_ to 3; the second returns a;b and reaches
// the end of the line.
bool TCommaFile::NextField(std::string& field) {
    field.clear();
    if (endOfLine_) {
        if (ReportError)
            ReportError("Der er ikke flere felter på linien.");
        return false;
    }
    bool inString = false;
    bool quoted = false;
    size_t i = pos_;
    for (; i < line_.size(); ++i) {
        const char c = line_[i];
        if (inString) {
            if (c == '"' && i + 1 < line_.size() && line_[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                inString = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            inString = true;
            quoted = true;
        } else if (c == ';' || c == ',') {
            break;
        } else {
            field += c;
        }
    }
    if (inString)
        OpenString();
    // Only running off the end closes the line, not a separator in last place: "5;" gives the
    // field 5 and then an empty one, and the third call warns and returns false.
    if (i >= line_.size())
        endOfLine_ = true;
    pos_ = i + 1;
    field = quoted ? field : Trim(field);
    if (quoted)
        field = Trim(field);
    return true;
}

int32_t TCommaFile::FieldToInt(const std::string& field) {
    if (field.empty())
        return MissingInt;
    int32_t value = 0;
    if (TryStrToInt(field, value))
        return value;
    // A bad number does not stop the load: the user is warned and the value counts as missing.
    if (ReportError)
        ReportError(field +
                    " kunne ikke konverteres til et heltal. Derfor bruges værdien udefineret i stedet.");
    return MissingInt;
}

// Records are added to those already held, so a second Load extends the table.
void TKonvTabStdAfgr19::Load(const std::filesystem::path& file) {
    TCommaFile in(file);
    while (in.NextLine()) {
        std::string field;
        TRecord r{};
        // The order of these pointers is the order of the columns in the file.
        int32_t* values[] = {&r.PldAfgrNr, &r.EuArterNr, &r.DirektoratArtNormNr};
        // A short line still makes a record: "5;7" gives 5, 7 and MissingInt, with a warning for
        // the absent field. Fields after the third are not read.
        for (int32_t* v : values)
            *v = in.NextField(field) ? in.FieldToInt(field) : MissingInt;
        records_.push_back(r);
    }
}

// On duplicate keys the earliest line wins. MissingInt is also returned when the matching line has
// no usable third number.
int32_t TKonvTabStdAfgr19::Lookup(int32_t pldAfgrNr, int32_t euArterNr) const {
    for (const TRecord& r : records_)
        if (r.PldAfgrNr == pldAfgrNr && r.EuArterNr == euArterNr)
            return r.DirektoratArtNormNr;
    return MissingInt;
}

void TKonvTabUdbSlet::Load(const std::filesystem::path& file) {
    TCommaFile in(file);
    while (in.NextLine()) {
        std::string field;
        // Only the first field of each line is read.
        numbers_.push_back(in.NextField(field) ? in.FieldToInt(field) : MissingInt);
    }
}

bool TKonvTabUdbSlet::Contains(int32_t number) const {
    return std::find(numbers_.begin(), numbers_.end(), number) != numbers_.end();
}

} // namespace kv::upg
