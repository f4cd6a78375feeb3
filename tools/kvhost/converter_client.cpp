// The upg verb of kvhost.
#include "tools/kvhost/converter_client.h"

#include "maintenance/converters/converter_library_abi.h"
#include "platform/code_page.h"
#include "platform/dynamic_library.h"
#include "platform/file_version.h"
#include "platform/number_text.h"

#include <memory>

namespace kv::kvhost {

namespace {

int Usage(std::ostream& err) {
    err << "Brug: kvhost upg LIB info\n"
           "      kvhost upg LIB run DBTYPE INITIALER [--maxlen N]\n";
    return 2;
}

int Fail(std::ostream& err, const std::string& text) {
    err << "FEJL: " << text << "\n";
    return 2;
}

// The library's three entry points. They are null until bound, and ConverterMain calls none of
// them before it has found all three set.
struct ConverterExports {
    kv_upg_GetDLLInfo GetDLLInfo = nullptr;
    kv_upg_KonverterStrukVers KonverterStrukVers = nullptr;
    kv_upg_GetLastError GetLastError = nullptr;
};

// Asks the library for its last error and prints it. The code also goes back to the caller, who
// makes the exit code of a failed run from it. It starts at -1, so a library that leaves it alone
// shows as -1 and not as success. The message is cut out by its length, not by a terminating zero.
void PrintLastError(const ConverterExports& upg, int32_t maxLen, int32_t& code, std::ostream& out) {
    kv_short_string message{};
    code = -1;
    upg.GetLastError(&code, &message, maxLen);
    out << "GetLastError: " << code << "\n";
    out << "Fejltekst: " << Cp1252ToUtf8(std::string_view(message.text, message.length)) << "\n";
}

} // namespace

int ConverterMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() < 2)
        return Usage(err);
    // A bare file name gets "./" in front, because the system's loader looks for a name without a
    // slash in its search path and not in the current folder.
    std::string path = args[0];
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    const std::string& command = args[1];
    int32_t dbType = 0;
    // Only run can change this length; info always asks with 255.
    int32_t maxLen = 255;
    std::string initials;
    if (command == "info") {
        if (args.size() != 2)
            return Usage(err);
    } else if (command == "run") {
        // Four arguments are LIB, run, DBTYPE and INITIALER; six add --maxlen and its number. Five
        // would be the option without its number.
        if (args.size() != 4 && args.size() != 6)
            return Usage(err);
        if (!TryStrToInt(args[2], dbType))
            return Fail(err, "ikke en databasetype: " + args[2]);
        initials = Utf8ToCp1252(args[3]);
        if (args.size() == 6 && (args[4] != "--maxlen" || !TryStrToInt(args[5], maxLen)))
            return Usage(err);
    } else {
        return Usage(err);
    }

    std::string error;
    // The library stays loaded until the process ends, as the conversion program frees it only
    // after the step.
    std::unique_ptr<TDynamicLibrary> library = TDynamicLibrary::Open(path, error);
    if (!library)
        return Fail(err, error);
    ConverterExports upg;
    upg.GetDLLInfo = library->Bind<kv_upg_GetDLLInfo>("GetDLLInfo");
    upg.KonverterStrukVers = library->Bind<kv_upg_KonverterStrukVers>("KonverterStrukVers");
    upg.GetLastError = library->Bind<kv_upg_GetLastError>("GetLastError");
    // Both commands need all three exports, so even info fails on a library that lacks
    // KonverterStrukVers. The first one missing in this order is reported.
    for (auto [bound, name] : {std::pair{upg.GetDLLInfo != nullptr, "GetDLLInfo"},
                               std::pair{upg.KonverterStrukVers != nullptr, "KonverterStrukVers"},
                               std::pair{upg.GetLastError != nullptr, "GetLastError"}})
        if (!bound)
            return Fail(err, std::string("Eksporten ") + name + " mangler i " + path);

    int32_t code = 0;
    if (command == "info") {
        // The versions start at -1, so values the library does not fill in can be seen in the
        // output.
        int32_t normVers = -1;
        int32_t ejdVers = -1;
        const bool ok = upg.GetDLLInfo(&normVers, &ejdVers) != 0;
        out << "GetDLLInfo: " << (ok ? 1 : 0) << "\nNormVers: " << normVers << "\nEjdVers: " << ejdVers
            << "\n";
        // These strings are read from the file at path, not through the loaded library. A fresh
        // value for each key keeps one key's text from showing under the next.
        for (const char* key : {"NormVers", "EjdVers", "Comments", "FileVersion"}) {
            std::string value;
            ReadFileVersion(path, key, value);
            out << "Versionsinfo " << key << ": " << value << "\n";
        }
        PrintLastError(upg, maxLen, code, out);
        (void)library.release();
        return 0;
    }
    const bool ok = upg.KonverterStrukVers(dbType, initials.c_str()) != 0;
    out << "KonverterStrukVers: " << (ok ? 1 : 0) << "\n";
    PrintLastError(upg, maxLen, code, out);
    (void)library.release();
    // A failed run must not end with 0: if the library reports failure but its last error is 0,
    // the exit code is 1.
    return ok ? 0 : (code == 0 ? 1 : code);
}

} // namespace kv::kvhost
