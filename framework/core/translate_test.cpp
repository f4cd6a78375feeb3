// Tests of Translate and the translation dictionary.
#include "framework/core/translate.h"

#include <gtest/gtest.h>

#include "testing/temp_folder.h"

#include <filesystem>
#include <fstream>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Runs Translate and the dictionary against actual files that SetUp writes to a temporary folder
// before each test. Dictionary opens them for a chosen language pair, and the first tests hand the
// result to the process-wide holder and compare what Translate returns. TearDown empties that
// holder, since a dictionary left behind by one test would break another that starts without one.
// The last test builds its dictionaries directly and never installs them.
class TranslateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An output stream does not create folders, so this must come before the first Write.
        fs::create_directories(folder_ / "data");
        // Windows-1252 bytes, CR LF, as the files are shipped.
        Write("language.txt",
              "; columns of translat.txt\r\n9,1=English\r\n7,1=Deutsch\r\n9,2=English (UK)\r\n");
        // The literals are split after the hex escapes because an escape takes in every hex digit
        // that follows: "\xA4" joined to "0" would be read as one number too large for a char, and
        // "\xF8" would swallow the "e".
        Write("translat.txt", "\xA4"
                              "0 Fejl\t\xA4"
                              "0 Error\t\xA4"
                              "0 Fehler\r\n"
                              "\xA4"
                              "1 (Ingen)\t(None)\r\n"
                              "Gem\tSave\tSpeichern\r\n"
                              "\xA4"
                              "0 To linier\tTwo\\nlines\tZwei\\tSpalten\r\n"
                              "\xA4"
                              "1 K\xF8"
                              "er\tCows\tK\xFC"
                              "he\r\n"
                              "\r\n"
                              "\xA4"
                              "0 Kun tysk\t\tNur deutsch\r\n");
    }
    void TearDown() override { ResetTranslationDictionary(); }

    void Write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps CR LF as given on every platform. The unnamed stream closes at the end
        // of the statement, so the bytes are on disk before a dictionary reads them.
        std::ofstream(folder_ / "data" / name, std::ios::binary) << bytes;
    }
    // The dictionary as the module main form sets it up; the paths are written the suite's way.
    std::unique_ptr<TTranslationDictionary> Dictionary(int primary, int sub) {
        auto dictionary = std::make_unique<TTranslationDictionary>();
        dictionary->SetFileName(folder_.string() + "\\data\\translat.txt");
        dictionary->SetLanguageFileName(folder_.string() + "\\DATA\\Language.TXT");
        dictionary->SetPrimaryLanguage(primary);
        dictionary->SetSubLanguage(sub);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one
        // to return.
        EXPECT_TRUE(dictionary->Open());
        return dictionary;
    }

    // Must stay declared before folder_, which is initialised from it.
    kvtest::TempFolder temp_{"kv_translate_"};
    const fs::path folder_ = temp_.Path();
};

TEST_F(TranslateTest, WithoutDictionaryOnlyThePrefixGoes) {
    ASSERT_EQ(TranslationDictionary(), nullptr);
    // "¤1" has no blank and so stays whole; of two blanks only the first goes; a "¤" further into
    // the text is no prefix.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"¤0 Fejl", "Fejl"},
        {"¤1", "¤1"},
        {"¤0  Indrykket", " Indrykket"},
        {"¤3 Titel med blanke", "Titel med blanke"},
        {"Ingen kategori", "Ingen kategori"},
        {"x ¤0 Fejl", "x ¤0 Fejl"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Translate(c.in), c.out) << c.in;
}

TEST_F(TranslateTest, DictionaryTranslatesForItsLanguage) {
    SetTranslationDictionary(Dictionary(9, 1));
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"¤0 Fejl", "Error"}, // the translation's own prefix goes too
        {"¤1 (Ingen)", "(None)"},
        {"Gem", "Save"},     // looked up without a prefix as well
        {"¤1 Køer", "Cows"}, // Windows-1252 on disk, UTF-8 here
        {"¤0 To linier", "Two\nlines"},
        {"¤0 Kun tysk", "Kun tysk"}, // empty column: untranslated
        {"¤1 Ukendt", "Ukendt"},
        {"Ukendt", "Ukendt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Translate(c.in), c.out) << c.in;

    SetTranslationDictionary(Dictionary(7, 1));
    // 7,1 is the second language line once the comment line is skipped, so it selects the second
    // translation of each row.
    EXPECT_EQ(Translate("¤0 Fejl"), "Fehler");
    EXPECT_EQ(Translate("¤1 Køer"), "Kühe");
    EXPECT_EQ(Translate("¤0 To linier"), "Zwei\tSpalten");
    EXPECT_EQ(Translate("¤1 (Ingen)"), "(Ingen)") << "a short row has no German column";
}

TEST_F(TranslateTest, LanguageChoice) {
    // Another sub-language falls back to the first column of the primary language.
    SetTranslationDictionary(Dictionary(9, 3));
    // 9,1 stands before 9,2, so its column is taken. The row for "Gem" has no third translation,
    // so choosing 9,2 would give "Gem" back.
    EXPECT_EQ(Translate("Gem"), "Save");
    // Danish (6, 1) has no column: nothing is translated.
    SetTranslationDictionary(Dictionary(6, 1));
    // The lookup finds nothing, yet the prefix is still removed.
    EXPECT_EQ(Translate("¤0 Fejl"), "Fejl");
    EXPECT_EQ(Translate("Gem"), "Gem");
    ResetTranslationDictionary();
    EXPECT_EQ(TranslationDictionary(), nullptr);
}

TEST_F(TranslateTest, OpenFailsWithoutUsableFiles) {
    TTranslationDictionary missing;
    missing.SetFileName((folder_ / "none" / "translat.txt").string());
    missing.SetLanguageFileName((folder_ / "none" / "language.txt").string());
    // The default language has no column and would leave "Gem" alone anyway; with 9 the unchanged
    // text comes from the failed Open.
    missing.SetPrimaryLanguage(9);
    EXPECT_FALSE(missing.Open());
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.Translation("Gem"), "Gem");

    // The first line is valid and translat.txt is intact, so a dictionary that kept what it had
    // read before the bad line would answer "Save" below.
    Write("language.txt", "9,1=English\r\nEnglish\r\n");
    TTranslationDictionary malformed;
    malformed.SetFileName((folder_ / "data" / "translat.txt").string());
    malformed.SetLanguageFileName((folder_ / "data" / "language.txt").string());
    malformed.SetPrimaryLanguage(9);
    EXPECT_FALSE(malformed.Open());
    EXPECT_EQ(malformed.Translation("Gem"), "Gem");
}

} // namespace
} // namespace kv
