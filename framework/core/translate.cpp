// Translate and the dictionary that stands for the translation pack.
#include "framework/core/translate.h"

#include <charconv>
#include <fstream>
#include <iterator>

#include "platform/code_page.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Looks up texts in a dictionary loaded from two files. Open reads the language file into an
// ordered list of columns, then the text file into rows keyed by source text. Column picks the
// column for the wanted language, and Translation takes that field of the row or falls back to the
// source text. Translate asks the one dictionary held by Current and strips a leading
// currency-sign mark from the result. Until Open has succeeded there are no columns, and texts
// come back untranslated.
constexpr std::string_view CurrencySign = "\xC2\xA4"; // "¤" in UTF-8

bool ReadLines(const std::string& suitePath, std::vector<std::string>& lines) {
    std::ifstream file(ResolvePath(suitePath), std::ios::binary);
    if (!file)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return false;
    lines.clear();
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        // The last line may lack its line feed; a file that does end in one gives no extra empty
        // line.
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(Cp1252ToUtf8(line));
        start = end + 1;
    }
    return true;
}

bool ParseInt(std::string_view text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "9" passes, while "9x", " 9" and an empty text are
    // refused.
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string Unescape(std::string_view field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size()) {
            const char next = field[i + 1];
            const char plain = next == 't'    ? '\t'
                               : next == 'n'  ? '\n'
                               : next == 'r'  ? '\r'
                               : next == '\\' ? '\\'
                                              : 0;
            // An unknown pair such as "\q" keeps its backslash, and so does a single backslash at
            // the end of the field.
            if (plain != 0) {
                text += plain;
                ++i;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        // The line is cut at real tabs before unescaping, so a written "\t" stays inside its
        // field. Empty fields are kept, because a field's position decides its language.
        fields.push_back(Unescape(std::string_view(line).substr(
            start, tab == std::string::npos ? std::string::npos : tab - start)));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

std::unique_ptr<TTranslationDictionary>& Current() {
    static std::unique_ptr<TTranslationDictionary> dictionary;
    return dictionary;
}

} // namespace

bool TTranslationDictionary::Open() {
    // Cleared first, so a failed Open leaves the dictionary closed and without languages, even if
    // an earlier one succeeded.
    open_ = false;
    languages_.clear();
    rows_.clear();

    std::vector<std::string> lines;
    if (!ReadLines(languageFileName_, lines))
        return false;
    std::vector<Language> languages;
    for (const std::string& line : lines) {
        if (line.empty() || line[0] == ';')
            continue;
        const size_t comma = line.find(',');
        const size_t equals = line.find('=');
        Language language{};
        // A line such as "9,1=x" gives primary 9 and sub 1; what follows the equals sign is not
        // used.
        if (comma == std::string::npos || equals == std::string::npos || equals < comma ||
            !ParseInt(std::string_view(line).substr(0, comma), language.primary) ||
            !ParseInt(std::string_view(line).substr(comma + 1, equals - comma - 1), language.sub))
            return false; // a column out of place would give every text the wrong language
        languages.push_back(language);
    }

    if (!ReadLines(fileName_, lines))
        return false;
    for (const std::string& line : lines) {
        if (line.empty())
            continue;
        std::vector<std::string> fields = SplitFields(line);
        // The first field is the key. With it removed, field 0 belongs to languages_[0], field 1
        // to languages_[1] and so on.
        std::string source = std::move(fields.front());
        fields.erase(fields.begin());
        rows_.emplace(std::move(source), std::move(fields));
    }
    languages_ = std::move(languages);
    open_ = true;
    return true;
}

// An exact match wins wherever it stands; otherwise the first column of the same primary language
// is used. With columns 9,1 then 6,1 then 9,2, asking for 9,2 gives 2, asking for 9,3 gives 0 and
// asking for 7,1 gives -1.
int TTranslationDictionary::Column() const {
    int samePrimary = -1;
    for (size_t i = 0; i < languages_.size(); ++i) {
        if (languages_[i].primary != primaryLanguage_)
            continue;
        if (languages_[i].sub == subLanguage_)
            return static_cast<int>(i);
        if (samePrimary < 0)
            samePrimary = static_cast<int>(i);
    }
    return samePrimary;
}

std::string TTranslationDictionary::Translation(const std::string& text) const {
    const int column = Column();
    if (column < 0)
        return text;
    const auto row = rows_.find(text);
    // A row may have fewer fields than there are languages; a short row and an empty field both
    // count as untranslated.
    if (row == rows_.end() || static_cast<size_t>(column) >= row->second.size() ||
        row->second[static_cast<size_t>(column)].empty())
        return text;
    return row->second[static_cast<size_t>(column)];
}

void SetTranslationDictionary(std::unique_ptr<TTranslationDictionary> dictionary) {
    Current() = std::move(dictionary);
}

TTranslationDictionary* TranslationDictionary() {
    return Current().get();
}

void ResetTranslationDictionary() {
    Current().reset();
}

std::string Translate(const std::string& text) {
    std::string result = Current() ? Current()->Translation(text) : text;
    // The mark runs up to the first blank: "¤Menu Open" becomes "Open". This also applies to a
    // text that was not translated, and a marked text without a blank stays whole.
    if (result.compare(0, CurrencySign.size(), CurrencySign) == 0) {
        const size_t blank = result.find(' ');
        if (blank != std::string::npos)
            result.erase(0, blank + 1);
    }
    return result;
}

} // namespace kv
