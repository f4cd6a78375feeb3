// The translated fixed texts of the general library.
#include "datalayer/general/fixed_texts.h"

#include <utility>

namespace kv {

namespace {

// Keeps one set of texts for the whole program, starting from the Danish defaults in the member
// initialisers. The getters return references into that set; SetupFixedTexts and ResetFixedTexts
// assign over it, so a held reference shows the new text, while an earlier c_str() pointer must
// not be kept.
struct FixedTexts {
    std::string findesIkke = "(Findes ikke)";
    std::string ingen = "(Ingen)";
    std::string uspecificeret = "(Uspecificeret)";
    std::string standardkunde = "standardkunde";
};

FixedTexts& Texts() {
    // Built on first use, so the getters also work during the start-up of other static objects.
    static FixedTexts texts;
    return texts;
}

} // namespace

const std::string& TextFindesIkke() {
    return Texts().findesIkke;
}
const std::string& TextIngen() {
    return Texts().ingen;
}
const std::string& TextUspecificeret() {
    return Texts().uspecificeret;
}
const std::string& TextStandardkunde() {
    return Texts().standardkunde;
}

void SetupFixedTexts(const std::function<std::string(const std::string&)>& translate) {
    // Filled apart from the shared set: if translate throws, the texts in force stay as they were.
    FixedTexts texts;
    texts.findesIkke = translate("¤1 (Findes ikke)");
    texts.ingen = translate("¤1 (Ingen)");
    texts.uspecificeret = translate("¤1 (Uspecificeret)");
    texts.standardkunde = translate("¤1 standardkunde");
    Texts() = std::move(texts);
}

void ResetFixedTexts() {
    Texts() = FixedTexts{};
}

} // namespace kv
