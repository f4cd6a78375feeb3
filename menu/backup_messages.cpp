// The error texts of the backup's archives.
#include "menu/backup_messages.h"

#include <map>

#include "framework/core/translate.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// Turns an archive error code, and the side it came from, into Danish message text. Each side has
// its own fixed table because the same number can mean different things: 11 is nothing to do when
// unzipping but a read or seek error when zipping. ZipErrorText picks the table and looks the code
// up, and ZipErrorMessage translates what it finds and fills in a name. An empty text is the
// signal between the two that a code has no entry, so no entry may hold an empty string.
const std::map<int, const char*>& UnzipTexts() {
    static const std::map<int, const char*> texts = {
        {2, "¤0 Zipfilen afsluttes ikke på forventet måde"},
        {3, "¤0 Kunne ikke bruge sikkerhedskopien %0:s. Kontrollér evt., om lagringsenheden er "
            "skrivebeskyttet."},
        {4, "¤0 Der er ikke nok fri hukommelse."},
        {5, "¤0 Der er ikke nok fri hukommelse."},
        {9, "¤0 Kunne ikke åbne sikkerhedskopien %0:s. Kontrollér evt., om den rigtige diskette er i drevet, "
            "og om "
            "drevet er lukket."},
        {29, "¤0 Kunne ikke åbne sikkerhedskopien %0:s. Kontrollér evt., om den rigtige diskette er i "
             "drevet, og om "
             "drevet er lukket."},
        {11, "¤0 Intet at udføre"},
        {12, "¤0 Samme diskette label for kilde og destination er ikke tilladt ved komprimering til flere "
             "disketter."},
        {25, "¤0 Indexfejl"},
        {28, "¤0 Kunne ikke oprette filen %0:s"},
        {39, "¤0 Kunne ikke læse %0:s : CRC-fejl."},
        {42, "¤0 Ukendt krypteringsmetode"},
        {44, "¤0 Manglende eller fejlagtig krypteringsmetode"},
        {45, "¤0 Genoptagelse er ikke tilladt"},
        {46, "¤0 Kunne ikke udpakke fil"},
        {47, "¤0 Fejlagtig udpakningskommando"},
        {50, "¤0 Der kunne ikke være mere på disketten."},
    };
    return texts;
}

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
// Gaps are allowed: 9 has no entry here and comes out of ZipErrorText as an empty string.
const std::map<int, const char*>& ZipTexts() {
    static const std::map<int, const char*> texts = {
        {1, "¤0 Kan ikke genoptage pakningen"},
        {2, "¤0 Zipfilen afsluttes ikke på forventet måde"},
        {3, "¤0 Kunne ikke bruge sikkerhedskopien %0:s. Kontrollér evt., om lagringsenheden er "
            "skrivebeskyttet."},
        {4, "¤0 Der er ikke nok fri hukommelse."},
        {5, "¤0 Intern logisk fejl"},
        {6, "¤0 Opsplitning mislykkedes"},
        {7, "¤0 Ugyldigt kommentarformat"},
        {8, "¤0 Zip-test mislykkedes eller manglende hukommelse"},
        {10, "¤0 Fejl ved brug af midlertidig fil"},
        {11, "¤0 Læsnings- eller søgefejl"},
        {12, "¤0 Intet at udføre"},
        {13, "¤0 Manglende eller tom zip fil"},
        {14, "¤0 Fejl ved skrivning af zipfil"},
        {15, "¤0 Kunne ikke oprette sikkerhedskopien %0:s. Kontrollér evt., om drevet er åbnet, eller om "
             "lagringsenheden er skrivebeskyttet."},
        {16, "¤0 Fejl ved styreparametre til komprimeringen"},
        {17, "¤0 Kunne ikke færdiggøre komprimeringen"},
        {18, "¤0 Kunne ikke åbne fil for læsning"},
        {19, "¤0 Disken er ikke klar, eller der er en fejl på hardware"},
        {20, "¤0 Ugyldige paramtre ved komprimering til flere disketter"},
        {21, "¤0 Fejlagtig brug af komprimeret fil spredt på flere disketter"},
    };
    return texts;
}

} // namespace

// A side other than Unzip reads the zip table. The lookup uses find since the table is const and
// an unknown code must not add an entry.
std::string ZipErrorText(TZipSide side, int code) {
    const auto& texts = side == TZipSide::Unzip ? UnzipTexts() : ZipTexts();
    const auto found = texts.find(code);
    return found != texts.end() ? found->second : "";
}

std::string ZipErrorMessage(TZipSide side, int code, const std::string& zipFile, const std::string& detail) {
    const std::string text = ZipErrorText(side, code);
    if (!text.empty()) {
        // For this one unzip code the name to show is the file being unpacked, which the caller
        // passes in detail. With an empty detail the archive's name is used, so the message still
        // names something.
        const bool fileName = side == TZipSide::Unzip && code == UnzipErrorFileNotCreated && !detail.empty();
        return Format(Translate(text), {fileName ? detail : zipFile});
    }
    // Reached only when the table gave no text, so an entry added for this code would hide detail
    // from the user.
    if (code == ZipErrorOther)
        return Format(Translate("¤0 Der opstod en fejl i et underliggende modul til sikkerhedskopieringen. "
                                "Beskrivelsen er fejlen er følgende: %0:s"),
                      {detail});
    return {};
}

} // namespace kv
