// Lnorm.xml read into the closed-norm tables of the norm extraction.
#include "transfer/pocksync/closed_norms.h"

#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "platform/format_settings.h"
#include "platform/number_text.h"
#include "transfer/pocksync/config_folders.h"
#include "transfer/pocksync/dtm_main.h"
#include "transfer/pocksync/util_error.h"
#include "platform/win_path.h"

#include <cstring>
#include <map>
#include <string_view>
#include <vector>

namespace kv::pocksync {

namespace {

// One record element: its field elements by name (upper case, as the writer names them).
using TXmlRecord = std::map<std::string, std::string>;

// The closed-norm document's simple shape: <MARKDB>, table elements, record elements, field
// elements with text; no attributes, comments or mixed content.
class TLnormReader {
public:
    // Only a view is kept, so the caller's bytes must outlive the reader.
    explicit TLnormReader(std::string_view bytes) : bytes_(bytes) {}

    // Reads the document in one forward pass, with pos_ as the only position. OpenTagOrEnd drives
    // each level: it yields a name while there are children and an empty string at the parent's
    // closing tag, which ends that loop. Records are gathered by table name, so a table element
    // occurring twice adds to the same list. Reading stops at </MARKDB>.
    std::map<std::string, std::vector<TXmlRecord>> ReadTables() {
        SkipDeclaration();
        Expect("MARKDB");
        std::map<std::string, std::vector<TXmlRecord>> tables;
        for (std::string table; !(table = OpenTagOrEnd("MARKDB")).empty();) {
            std::vector<TXmlRecord>& records = tables[table];
            while (!OpenTagOrEnd(table).empty())
                records.push_back(ReadRecord(Last()));
        }
        return tables;
    }

private:
    // The byte given is where reading stands when the fault is found; for a wrong tag name that is
    // already past the tag.
    [[noreturn]] void Fault(const std::string& what) const {
        throw EKvUtilError("ved byte " + std::to_string(pos_) + ": " + what);
    }
    void SkipBlanks() {
        while (pos_ < bytes_.size() &&
               (bytes_[pos_] == ' ' || bytes_[pos_] == '\r' || bytes_[pos_] == '\n' || bytes_[pos_] == '\t'))
            ++pos_;
    }
    void SkipDeclaration() {
        SkipBlanks();
        // The declaration is optional; without one, pos_ stays at the first tag.
        if (bytes_.substr(pos_, 5) == "<?xml") {
            const size_t end = bytes_.find("?>", pos_);
            if (end == std::string_view::npos)
                Fault("erklæringen slutter ikke");
            pos_ = end + 2;
        }
    }
    // The name of the tag at pos_ ("/NAME" for a closing tag), pos_ after it.
    std::string Tag() {
        SkipBlanks();
        if (pos_ >= bytes_.size() || bytes_[pos_] != '<')
            Fault("et mærke ventes");
        const size_t end = bytes_.find('>', pos_);
        if (end == std::string_view::npos)
            Fault("mærket slutter ikke");
        // With "<ID>" starting at byte 10, end is 13, the name is the 2 bytes from 11, and pos_
        // moves on to 14.
        std::string name(bytes_.substr(pos_ + 1, end - pos_ - 1));
        pos_ = end + 1;
        // A closing tag's own leading slash is left out of the search. Any later slash, blank,
        // equals sign or quote is refused, which keeps out attributes and self-closing tags such
        // as <ID/>.
        if (name.empty() || name.find_first_of(" /=\"'", name[0] == '/' ? 1 : 0) != std::string::npos)
            Fault("uventet mærke <" + name + ">");
        return name;
    }
    void Expect(const std::string& name) {
        if (Tag() != name)
            Fault("<" + name + "> ventes");
    }
    // The next element's name, or empty at the closing tag of parent.
    std::string OpenTagOrEnd(const std::string& parent) {
        // The name is also kept in last_, so that ReadTables can test for the end in its loop
        // condition and still pass the record's name on through Last().
        last_ = Tag();
        if (last_ == "/" + parent)
            return {};
        // A closing tag other than the parent's means the nesting is broken, so it is a fault and
        // not an end.
        if (last_[0] == '/')
            Fault("</" + parent + "> ventes");
        return last_;
    }
    const std::string& Last() const { return last_; }
    // The name is taken by value on purpose: Last() refers to last_, which OpenTagOrEnd overwrites
    // with each field's name. A reference would change during the loop, and the record's closing
    // tag would no longer be recognised.
    TXmlRecord ReadRecord(const std::string name) {
        TXmlRecord record;
        for (std::string field; !(field = OpenTagOrEnd(name)).empty();) {
            // Blanks in the text are kept, since nothing is skipped before the next tag. An empty
            // element is stored as an empty text, which Fill treats differently from an absent
            // one. A field given twice keeps its last text.
            const size_t end = bytes_.find('<', pos_);
            if (end == std::string_view::npos)
                Fault("feltet " + field + " slutter ikke");
            record[field] = Unescape(bytes_.substr(pos_, end - pos_));
            pos_ = end;
            if (Tag() != "/" + field)
                Fault("</" + field + "> ventes");
        }
        return record;
    }
    // Works in a single pass and doesn't look at its own output again, so "&amp;lt;" becomes the
    // text "&lt;" and not "<". Only the five named entities are known; a numeric reference or a
    // bare & is a fault.
    std::string Unescape(std::string_view text) const {
        static const std::pair<std::string_view, char> entities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        std::string out;
        for (size_t i = 0; i < text.size();) {
            if (text[i] != '&') {
                out += text[i++];
                continue;
            }
            bool known = false;
            for (const auto& [entity, c] : entities)
                if (text.substr(i, entity.size()) == entity) {
                    out += c;
                    i += entity.size();
                    known = true;
                    break;
                }
            if (!known)
                Fault("ukendt tegnreference");
        }
        return out;
    }

    std::string_view bytes_;
    size_t pos_ = 0;
    std::string last_;
};

// Ties an XML element to a dataset field. The two names are separate because the document's are in
// upper case while the yields' fields are in mixed case; size matters for text fields and is 0 for
// numbers.
struct TColumn {
    const char* element;
    const char* field;
    TFieldType type;
    int size;
};

// Must run before Fill, whose CreateDataSet builds the table from these fields. Both take the same
// column list, so each field that Fill looks up has been defined.
void Define(TClientDataSet& set, std::initializer_list<TColumn> columns) {
    for (const TColumn& c : columns)
        set.AddFieldOfType(c.type, c.field, c.size);
}

// The records of one table into set; an absent element stays NULL.
void Fill(TClientDataSet& set, const std::vector<TXmlRecord>& records,
          std::initializer_list<TColumn> columns) {
    set.CreateDataSet();
    // Decimal numbers are read with Danish settings whatever the machine's own are, so the same
    // document gives the same values everywhere.
    const FormatSettings danish = DanishFormatSettings();
    for (const TXmlRecord& record : records) {
        set.Append();
        for (const TColumn& c : columns) {
            auto value = record.find(c.element);
            if (value == record.end())
                continue;
            const std::string* text = &value->second;
            TField& field = set.FieldByName(c.field);
            if (c.type == TFieldType::ftInteger) {
                int32_t number = 0;
                // An element that is present but empty fails here as not a number; only an absent
                // element leaves the field NULL. The text is converted for the message because the
                // reader keeps the document's bytes as they are.
                if (!TryStrToInt(*text, number))
                    throw EKvUtilError(std::string(c.element) + " er ikke et heltal: " + Cp1252ToUtf8(*text));
                field.SetAsInteger(number);
            } else if (c.type == TFieldType::ftFloat) {
                double number = 0;
                if (!TryStrToFloat(*text, number, danish))
                    throw EKvUtilError(std::string(c.element) + " er ikke et tal: " + Cp1252ToUtf8(*text));
                field.SetAsFloat(number);
            } else {
                // Text becomes UTF-8 only at this last step, after the reader has done all its
                // matching on the raw bytes.
                field.SetAsString(Cp1252ToUtf8(*text));
            }
        }
        set.Post();
    }
}

// At namespace scope the arrays behind these lists live as long as the program, so the constructor
// and every later load can use them.
const std::initializer_list<TColumn> Units{{"ID", "ID", TFieldType::ftInteger, 0},
                                           {"BETEGNELSE", "BETEGNELSE", TFieldType::ftString, 30},
                                           {"BASISENHED_ID", "BASISENHED_ID", TFieldType::ftInteger, 0},
                                           {"FAKTOR", "FAKTOR", TFieldType::ftFloat, 0},
                                           {"ENHANVTIL", "ENHANVTIL", TFieldType::ftInteger, 0}};
const std::initializer_list<TColumn> Texts{{"TEKSTGRUPPE", "TEKSTGRUPPE", TFieldType::ftInteger, 0},
                                           {"TEKSTNR", "TEKSTNR", TFieldType::ftInteger, 0},
                                           {"TEKST", "TEKST", TFieldType::ftString, 30}};
const std::initializer_list<TColumn> Yields{{"NORMNR", "Normnr", TFieldType::ftInteger, 0},
                                            {"OPTID", "Optid", TFieldType::ftFloat, 0},
                                            {"NORMTID", "Normtid", TFieldType::ftFloat, 0},
                                            {"SLUTTID", "Sluttid", TFieldType::ftFloat, 0},
                                            {"NAVN", "Navn", TFieldType::ftString, 30},
                                            {"REFORM", "Reform", TFieldType::ftString, 1},
                                            {"BEHANDLING", "Behandling", TFieldType::ftString, 1},
                                            {"MAANED", "Maaned", TFieldType::ftInteger, 0},
                                            {"ENHED_ID", "Enhed_ID", TFieldType::ftInteger, 0},
                                            {"PRODBUD", "Prodbud", TFieldType::ftString, 1}};

} // namespace

// The fields are defined once per object; Load creates the tables from them each time without
// defining them again.
TClosedNorms::TClosedNorms() {
    Define(cdEnheder, Units);
    Define(cdFasteTekster, Texts);
    Define(cdStdUdbytter, Yields);
}

// Replaces all three tables or leaves them closed: the old data goes first, and a read, syntax or
// conversion fault closes whatever was already filled before it is raised again with the path in
// front.
void TClosedNorms::Load(const std::filesystem::path& lnormXml) {
    Close();
    try {
        std::string bytes;
        if (const int error = ReadWholeFile(lnormXml, bytes); error != 0)
            throw EKvUtilError("kan ikke læses (" + std::string(std::strerror(error)) + ")");
        // The reader is a temporary over bytes, but the tables it returns hold their own strings,
        // so nothing refers to the buffer afterwards.
        auto tables = TLnormReader(bytes).ReadTables();
        // Indexing the map creates an empty list for a table the document lacks, so such a table
        // ends up open with no records instead of raising.
        Fill(cdEnheder, tables["M_ENHEDER"], Units);
        Fill(cdFasteTekster, tables["M_FASTETEKSTER"], Texts);
        Fill(cdStdUdbytter, tables["M_UDBTYPE"], Yields);
        // Each load starts from the tables' own filters: the yields' filter of the last
        // property's years must not carry over to the next.
        cdEnheder.SetFilter("ENHANVTIL = 1");
        cdFasteTekster.SetFilter("TEKSTGRUPPE = 5");
        // The writer leaves out a missing end: it passes as the open end 0 does.
        cdStdUdbytter.SetFilter("NORMTID>29068 and (SLUTTID>36371 or SLUTTID=0 or SLUTTID IS NULL)");
        for (TClientDataSet* set : {&cdEnheder, &cdFasteTekster, &cdStdUdbytter}) {
            // The filter text takes effect when filtering is switched on; First then moves from
            // the last appended record to the first one that passes.
            set->SetFiltered(true);
            set->First();
        }
    } catch (const EKvUtilError& e) {
        Close();
        throw EKvUtilError("Fejl i " + lnormXml.string() + ": " + e.what());
    }
}

void TClosedNorms::Close() {
    for (TClientDataSet* set : {&cdEnheder, &cdFasteTekster, &cdStdUdbytter})
        set->Close();
}

// All three tables are loaded by the single Load call, and the numbered lines are logged after it.
// When Load raises, the log therefore ends with the "Transformer" line, whichever table was at
// fault.
void TdtmMain::OpenLukketNorm(const TSyncLog& addLog) {
    addLog("OpenLukketNorm");
    // Has to come before arbejddir_ is used to build the path.
    ReadFolders();
    const std::string source = WithTrailingSeparator(arbejddir_) + "mark/Lnorm.xml";
    addLog("Transformer " + source);
    ClosedNorms.Load(SuiteFile(source));
    addLog("1: Ved hjælp af M_ENHEDER");
    addLog("Enheder transformeret");
    addLog("2: Ved hjælp af M_FASTETEKSTER");
    addLog("Faste tekster transformeret");
    addLog("3: Ved hjælp af M_UDBTYPE");
    addLog("Standardudbytter transformeret");
    addLog("OpenLukketNorm done");
}

// The tables stay open between the two calls. A new OpenLukketNorm doesn't need this one first,
// since Load closes them itself.
void TdtmMain::CloseLukketNorm(const TSyncLog& addLog) {
    addLog("CloseLukketNorm");
    ReadFolders();
    ClosedNorms.Close();
    addLog("CloseLukketNorm done");
}

} // namespace kv::pocksync
