// The conversion files of data\konvert\ (NyDirAfg.txt, UdbSlet.txt): Windows-1252 lines of
// integers separated by ";" or ",", with quoted fields and "//" comments, and the two small
// tables Upg18 holds them in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kv::upg {

class TCommaFile {
public:
    // Reads the whole file; a file that cannot be read raises EKvFatalErr
    // "Fejl ved oprettelse af " and its name.
    explicit TCommaFile(const std::filesystem::path& file);

    // The next line that is not empty once its comment is removed; false at the end. A line that
    // ends inside a string raises "En streng kan ikke gå over flere linier.".
    bool NextLine();
    // The next field of the current line (UTF-8, trimmed, unquoted); false after its last one,
    // with the warning "Der er ikke flere felter på linien.".
    bool NextField(std::string& field);
    // An empty field is MissingInt; a field that is not an integer warns and is MissingInt.
    int32_t FieldToInt(const std::string& field);

    // The warnings' receiver; by default the warning hook (the warning box).
    std::function<void(const std::string& text)> ReportError;

private:
    std::vector<std::string> lines_;
    size_t next_ = 0;
    std::string line_;
    size_t pos_ = 0;
    bool endOfLine_ = false;
};

// NyDirAfg.txt: plant-directorate crop number, EU species number → directorate crop-norm number.
class TKonvTabStdAfgr19 {
public:
    void Load(const std::filesystem::path& file);
    // The third number of the first line with these two; MissingInt when there is none.
    int32_t Lookup(int32_t pldAfgrNr, int32_t euArterNr) const;

private:
    struct TRecord {
        int32_t PldAfgrNr, EuArterNr, DirektoratArtNormNr;
    };
    std::vector<TRecord> records_;
};

// UdbSlet.txt: the consumption specs (MFB_FORBRUGSSPEC) whose treatments are deleted.
class TKonvTabUdbSlet {
public:
    void Load(const std::filesystem::path& file);
    bool Contains(int32_t number) const;

private:
    std::vector<int32_t> numbers_;
};

} // namespace kv::upg
