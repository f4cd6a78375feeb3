// Database messages of the norm layer.
#include "datalayer/normbuffers/norm_messages.h"

#include "datalayer/general/missing_values.h"
#include "datalayer/general/module_keys.h"
#include "datalayer/normbuffers/norm_env.h"
#include "platform/delphi_format.h"

namespace kv {

std::array<std::string, 5>& DbErrorTexts() {
    static std::array<std::string, 5> texts;
    return texts;
}

// Replaces all five texts at once, translated through env.Tr at the time of the call. Their order
// here is the index that users of DbErrorTexts rely on.
void FillDbErrorTexts() {
    const TNormEnv& env = NormEnv();
    DbErrorTexts() = {env.Tr("¤0 Alvorlig databasefejl."),
                      env.Tr("¤0 Der er desværre sket en fejl ved sletning i databasen. Fejlkode: "),
                      env.Tr("¤0 Der er desværre sket en fejl ved læsning af databasen. Fejlkode: "),
                      env.Tr("¤0 Der er desværre sket en fejl ved opdatering af databasen. Fejlkode: "),
                      env.Tr("¤0 Der er desværre sket en fejl ved skrivning til databasen. Fejlkode: ")};
}

bool& DontShowInkonsistensAgain() {
    static bool dontShow = false;
    return dontShow;
}

void ShowInkonsistens(int moduleNo) {
    const TNormEnv& env = NormEnv();
    if (env.IsLibrary || env.BatchMode)
        return;
    // Looked up before the flag is tested, so a module number out of range raises even after the
    // user has silenced the warning, though not in a library or in batch mode.
    const std::string module(ModuleKeys[moduleNo]);
    if (DontShowInkonsistensAgain())
        return;
    // Argument 0 is the line break and argument 1 the module's key, so a translation must keep
    // both placeholders.
    const std::string text =
        Format(env.Tr("¤0 INKONSISTENS i Databasen!! %0:sAFSLUT %1:s programmet og kør Hjælpeprogrammet: "
                      "Genopretning af database"),
               {std::string("\r\n"), module});
    // Without a box installed nothing is shown. The box is given the flag itself, which the next
    // call tests.
    if (env.InconsistencyBox)
        env.InconsistencyBox(env.Tr("¤0 Advarsel"), text, env.Tr("¤1 OK"), DontShowInkonsistensAgain());
}

int32_t DataModuleNumber() {
    return 3;
}

int32_t MaxIntOr10000(int32_t a, int32_t b) {
    const int32_t m = MaxInt(a, b);
    return IsMissingInt(m) ? 10000 : m;
}

} // namespace kv
