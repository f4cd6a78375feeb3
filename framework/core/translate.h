// Translate, which every user-visible text passes, and the dictionary behind it.
//
// A text meant for translation begins with a category prefix: "¤", a digit and a blank ("¤0 "
// messages, "¤1 " captions, "¤3 " titles). The whole text, prefix included, is looked up; the
// prefix is then removed from whatever came back. Danish, the language the texts are written in,
// needs no dictionary.
//
// Dictionary files, Windows-1252 with CR LF (LF alone is read too):
//
//   language.txt   the language columns of translat.txt, one line each in column order:
//                      <primary>,<sub>=<name>          e.g.  9,1=English
//                  blank lines and lines beginning with ';' are skipped.
//   translat.txt   one row per source text: the source text, then a tab and the translation for
//                  each language column in turn. In a field "\t" is a tab, "\n" a line feed,
//                  "\r" a carriage return and "\\" a backslash. An empty or missing field means
//                  no translation for that language; blank lines are skipped; the first row of a
//                  source text counts.
//
// The column for the current languages is the one with the same primary and sub-language, else
// the first with the same primary language; without one nothing is translated.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kv {

class TTranslationDictionary {
public:
    // Suite paths (GetModuleDir + "data\translat.txt", + "data\language.txt").
    void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }
    const std::string& FileName() const { return fileName_; }
    void SetLanguageFileName(std::string fileName) { languageFileName_ = std::move(fileName); }
    const std::string& LanguageFileName() const { return languageFileName_; }
    // The start file's National_Language and National_SubLanguage (6 and 1 without one).
    void SetPrimaryLanguage(int language) { primaryLanguage_ = language; }
    int PrimaryLanguage() const { return primaryLanguage_; }
    void SetSubLanguage(int language) { subLanguage_ = language; }
    int SubLanguage() const { return subLanguage_; }

    // Reads both files. False, leaving a dictionary that translates nothing, when a file is
    // missing or unreadable or language.txt holds a line of another form.
    bool Open();
    bool IsOpen() const { return open_; }

    // The translation of text for the current languages, or text itself when there is none.
    std::string Translation(const std::string& text) const;

private:
    struct Language {
        int primary;
        int sub;
    };

    int Column() const;

    std::string fileName_;
    std::string languageFileName_;
    int primaryLanguage_ = 6;
    int subLanguage_ = 1;
    bool open_ = false;
    std::vector<Language> languages_;
    std::unordered_map<std::string, std::vector<std::string>> rows_; // UTF-8
};

// The process's dictionary: none until the main form sets one up, and none again after it.
void SetTranslationDictionary(std::unique_ptr<TTranslationDictionary> dictionary);
TTranslationDictionary* TranslationDictionary();
void ResetTranslationDictionary();

// The dictionary's translation of text (text itself without a dictionary); a result that begins
// with "¤" and holds a blank loses everything up to and including its first blank.
std::string Translate(const std::string& text);

} // namespace kv
