// The program's shared state and the start values.
#include "evledger/shell/ev_session.h"

#include <algorithm>
#include <cctype>

#include "evledger/shell/ev_files.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// Works byte by byte. The lambda takes unsigned char because std::toupper is undefined for
// negative values, which bytes above 127 would be where char is signed.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// Strips spaces and tabs only. Text that is blank throughout has no first character to keep and
// gives an empty string.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    const auto e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Compares whole entries, ignoring case and surrounding blanks: "abc" is found in "XY; ABC " but
// "ab" is not. Empty initials are turned away first, because they would otherwise equal an empty
// entry such as the middle one of "XY;;ABC".
bool Listed(const std::string& list, const std::string& initials) {
    const std::string who = Upper(Trim(initials));
    if (who.empty()) {
        return false;
    }
    std::size_t from = 0;
    // from may equal the list's size, after a closing ';' or for an empty list; substr then gives
    // one empty entry, and the next step goes past the end and stops the loop.
    while (from <= list.size()) {
        std::size_t to = list.find(';', from);
        if (to == std::string::npos) {
            to = list.size();
        }
        if (Upper(Trim(list.substr(from, to - from))) == who) {
            return true;
        }
        from = to + 1;
    }
    return false;
}

} // namespace

void TEvUserDialogs::Inform(const std::string& text) const {
    if (Information) {
        Information(text);
    }
}

void TEvUserDialogs::Fail(const std::string& text) const {
    if (Error) {
        Error(text);
    }
}

bool TEvUserDialogs::Ask(const std::string& text) const {
    // The hook is tested before the call, since calling an empty std::function throws.
    return Question && Question(text);
}

// Overwrites the start values of a session that was read before, so a key absent from the new file
// leaves no old value behind.
void ReadStartValues(TEvSession& s, const std::filesystem::path& startFile) {
    auto read = [&](const char* section, const char* key) {
        std::string v;
        ReadIniString(startFile, section, key, v);
        return v;
    };
    s.UserInitials = read("BRUGER", "initialer");
    s.UserName = read("BRUGER", "brugernavn");
    s.UserLevel = read("BRUGER", "defaultniveau");
    // Only a capital "J" turns the option on; other text, or none, turns it off.
    s.ShowNormSymbols = read("BRUGER", "normsymboler") == "J";
    s.ListsAlphabetical = read("BRUGER", "listeoption") == "J";
    s.ToolbarSetting = read("BRUGER", "toolbar");
    s.MemberNumber = read("MEDLEM", "medlemnummer");
    s.MemberTitle = read("MEDLEM", "titel");
    s.MemberName = read("MEDLEM", "navn");
    s.CoTitle = read("MEDLEM", "satitel");
    s.CoName = read("MEDLEM", "sanavn");
    s.Address1 = read("MEDLEM", "adresse1");
    s.Address2 = read("MEDLEM", "adresse2");
    s.Address3 = read("MEDLEM", "adresse3");
    const std::string postnr = read("MEDLEM", "postnr");
    int32_t code = 0;
    if (!postnr.empty() && !TryStrToInt(postnr, code)) {
        s.Dialogs.Fail("'" + postnr + "' is not a valid integer value");
        code = 0;
    }
    s.PostCode = code == -2147483647 ? 0 : code;
    s.City = read("MEDLEM", "by");
    s.Phone1 = read("MEDLEM", "tlfnr1");
    s.Phone2 = read("MEDLEM", "tlfnr2");
    s.Fax = read("MEDLEM", "faxnummer");
    s.Email = read("MEDLEM", "email");
    s.SeNumber = read("MEDLEM", "senummer");
}

// Call it after ReadStartValues: the roles are looked up with the UserInitials set there.
void ReadProgramSettings(TEvSession& s, const std::filesystem::path& evledgerIni) {
    auto read = [&](const char* section, const char* key) {
        std::string v;
        ReadIniString(evledgerIni, section, key, v);
        return v;
    };
    s.NormAdministrator = Listed(read("Roller", "normadministrator"), s.UserInitials);
    s.TranslationAdministrator =
        s.NormAdministrator && Listed(read("Roller", "oversaettelsesadministrator"), s.UserInitials);
    s.LayoutAdministrator = Listed(read("Roller", "layoutadministrator"), s.UserInitials);
    s.Calculator = Trim(read("Programmer", "lommeregner"));
}

} // namespace kv
