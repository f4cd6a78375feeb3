// The xferev and mark verbs of kvhost.
#include "tools/kvhost/transfer_client.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/code_page.h"
#include "platform/dynamic_library.h"
#include "platform/number_text.h"

namespace kv::kvhost {

namespace {

// Passed by pointer to the library, which reads the fields by position. Their order and 16-bit
// widths are part of the interface and cannot be changed on this side alone.
struct TDate {
    int16_t Year;
    uint16_t Month;
    uint16_t Day;
};

using TSaveToBin = int32_t (*)(int32_t, const uint8_t*, const uint8_t*, uint8_t*, int32_t);
using TVersion = int32_t (*)();
using TGetLastError = void (*)(int32_t*, uint8_t*, int32_t);
using THentBMS = int32_t (*)(const uint8_t*, int32_t, int32_t, int32_t, int32_t, const TDate*, const TDate*,
                             uint8_t, uint8_t, uint8_t*, int32_t, int32_t*);
using THentKMS = int32_t (*)(const uint8_t*, int32_t, int32_t, int32_t, const TDate*, const TDate*, uint8_t,
                             uint8_t, uint8_t*, int32_t, int32_t*);
using THentB = int32_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t, const TDate*, const TDate*, uint8_t,
                           uint8_t, uint8_t*, int32_t, int32_t*);
using THentK = int32_t (*)(int32_t, int32_t, int32_t, int32_t, const TDate*, const TDate*, uint8_t, uint8_t,
                           uint8_t*, int32_t, int32_t*);

// Returns the exit code, so a caller can print the message and leave in one statement.
int Fail(std::ostream& err, const std::string& text) {
    err << "FEJL: " << text << "\n";
    return 2;
}

// A length byte and at most 255 Windows-1252 characters.
struct TShortText {
    explicit TShortText(const std::string& utf8) {
        // Cut after the conversion, so the limit counts characters as the library sees them: "ø"
        // takes one byte here but two in UTF-8. The length then fits its single byte.
        const std::string bytes = Utf8ToCp1252(utf8).substr(0, 255);
        Bytes[0] = static_cast<uint8_t>(bytes.size());
        std::memcpy(Bytes + 1, bytes.data(), bytes.size());
    }
    // Zeroed before the constructor's body runs, although declared after it, so the bytes behind
    // the text are 0.
    uint8_t Bytes[256] = {};
};

// The first byte says how many characters follow, so no terminator is needed, and a zeroed buffer
// reads as empty text.
std::string Text(const uint8_t* shortText) {
    return Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(shortText + 1), shortText[0]));
}

std::unique_ptr<TDynamicLibrary> Open(std::string path, std::ostream& err) {
    // A bare file name would be looked for in the loader's search path instead of the current
    // folder.
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    std::string error;
    auto library = TDynamicLibrary::Open(path, error);
    // The message is printed here; a caller that gets null just returns 2.
    if (!library)
        Fail(err, error);
    return library;
}

bool Number(const std::string& text, int32_t& value) {
    return TryStrToInt(text, value);
}

} // namespace

int XferevMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    int32_t year = 0;
    int32_t capacity = 255;
    // The last test also stores the number, so capacity keeps 255 unless the option is given. Four
    // arguments, or "--capacity x", end in the usage text.
    if (args.size() != 3 && !(args.size() == 5 && args[3] == "--capacity" && Number(args[4], capacity)))
        return Fail(err, "brug: kvhost xferev LIB HØSTÅR MEDLEM [--capacity N]");
    if (!Number(args[1], year))
        return Fail(err, "høståret er ikke et tal: " + args[1]);
    const auto library = Open(args[0], err);
    if (!library)
        return 2;
    const auto version = library->Bind<TVersion>("mark_ev_DLL_Version");
    const auto save = library->Bind<TSaveToBin>("saveToBin");
    if (version == nullptr || save == nullptr)
        return Fail(err, library->ErrorText());
    const TShortText source("");
    const TShortText member(args[2]);
    // Zeroed, so the message prints as empty if the library writes none.
    uint8_t msg[256] = {};
    out << "mark_ev_DLL_Version: " << version() << "\n";
    out << "Resultat: " << save(year, source.Bytes, member.Bytes, msg, capacity) << "\n";
    out << "Msg: " << Text(msg) << "\n";
    // Exit code 0 means that the call was made; whether it succeeded stands in the printed result.
    return 0;
}

// Checks the arguments, then opens the library and makes one of four calls, chosen by budget or
// control and by whether --int sends the member as a number or as text.
int MarkMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() < 4 || (args[1] != "budget" && args[1] != "control"))
        return Fail(err,
                    "brug: kvhost mark LIB budget|control MEDLEM HØSTÅR [--int] [--prodgren N] [--economy] "
                    "[--sums] [--capacity N]");
    const bool budget = args[1] == "budget";
    int32_t year = 0;
    if (!Number(args[3], year))
        return Fail(err, "høståret er ikke et tal: " + args[3]);
    bool asInt = false;
    uint8_t economy = 0;
    uint8_t sums = 0;
    int32_t prodgren = 0;
    int32_t capacity = 255;
    for (size_t i = 4; i < args.size(); ++i) {
        // Lets the value options look one argument ahead without passing the end. A missing or
        // unreadable value falls through to the last branch, so "--prodgren x" is reported as an
        // incomplete --prodgren.
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--int")
            asInt = true;
        else if (args[i] == "--economy")
            economy = 1;
        else if (args[i] == "--sums")
            sums = 1;
        else if (args[i] == "--prodgren" && hasValue && Number(args[i + 1], prodgren))
            ++i;
        else if (args[i] == "--capacity" && hasValue && Number(args[i + 1], capacity))
            ++i;
        else
            return Fail(err, "ukendt eller ufuldstændigt valg " + args[i]);
    }
    int32_t memberNo = 0;
    // Tested after the loop, because --int may stand anywhere among the options. Without it the
    // member is never parsed and goes to the library as typed, leading zeros included.
    if (asInt && !Number(args[2], memberNo))
        return Fail(err, "medlemsnummeret er ikke et tal: " + args[2]);
    const auto library = Open(args[0], err);
    if (!library)
        return 2;
    const auto version = library->Bind<TVersion>("MX_DLL_Version");
    const auto lastError = library->Bind<TGetLastError>("MX_GetLastError");
    const auto hentBMS = library->Bind<THentBMS>("MX_HentBPosterMS");
    const auto hentKMS = library->Bind<THentKMS>("MX_HentKPosterMS");
    const auto hentB = library->Bind<THentB>("MX_HentBPoster");
    const auto hentK = library->Bind<THentK>("MX_HentKPoster");
    // The exports are all required, although a run uses just one of the four fetching calls.
    if (!version || !lastError || !hentBMS || !hentKMS || !hentB || !hentK)
        return Fail(err, library->ErrorText());
    const TShortText member(args[2]);
    // Serves as both dates of the call: harvest year 2004 gives 1 January 2004 twice.
    const TDate date{static_cast<int16_t>(year), 1, 1};
    uint8_t name[256] = {};
    // Starts at -1, so a count the library never wrote can be told from a true 0. The error code
    // below starts the same way.
    int32_t count = -1;
    int32_t result = 0;
    // The budget calls take one integer more before prodgren than the control calls, so the
    // argument lists cannot be copied from one to the other.
    if (budget && asInt)
        result = hentB(memberNo, 0, 0, prodgren, year, &date, &date, economy, sums, name, capacity, &count);
    else if (budget)
        result =
            hentBMS(member.Bytes, 0, 0, prodgren, year, &date, &date, economy, sums, name, capacity, &count);
    else if (asInt)
        result = hentK(memberNo, 0, prodgren, year, &date, &date, economy, sums, name, capacity, &count);
    else
        result =
            hentKMS(member.Bytes, 0, prodgren, year, &date, &date, economy, sums, name, capacity, &count);
    int32_t code = -1;
    uint8_t msg[256] = {};
    // Asked for directly after the fetching call, before the version call in the output below, so
    // the error belongs to the fetch.
    lastError(&code, msg, 255);
    out << "MX_DLL_Version: " << version() << "\n";
    out << "Resultat: " << result << "\n";
    out << "Filnavn: " << Text(name) << "\n";
    out << "Antal: " << count << "\n";
    out << "MX_GetLastError: " << code << "\n";
    out << "Fejltekst: " << Text(msg) << "\n";
    return 0;
}

} // namespace kv::kvhost
