/*
 * Turns a command line into one call of a function in a library opened at run time. HubcallMain
 * finds the function name in the table from Calls, checks the argument count, opens the library
 * and hands the symbol to that entry's run. The entry converts the texts, casts the symbol to the
 * type declared in hubcall_abi.h and makes the call. Texts cross as Short buffers, and out values
 * are collected aside so that a rejected argument prints the usage and no half result.
 */
#include "tools/kvhost/hubcall_client.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

#include "menudb/hubcall/hubcall_abi.h"
#include "platform/code_page.h"
#include "platform/dynamic_library.h"

namespace kv::kvhost {

namespace {

// The number that "-" stands for on the command line; one above the smallest int32_t.
constexpr int32_t Missing = -2147483647;

// A length-prefixed text buffer: byte 0 holds the length and the text follows from byte 1 with no
// terminator, so the length decides where it ends.
struct Short {
    explicit Short(const std::string& utf8 = "") {
        std::string bytes = Utf8ToCp1252(utf8);
        // The length has to fit in one byte, so a text of 300 bytes keeps its first 255. The cut
        // comes after the conversion because the limit counts Windows-1252 bytes, not UTF-8 ones.
        bytes.resize(std::min<size_t>(bytes.size(), 255));
        data[0] = static_cast<unsigned char>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), data + 1);
    }
    std::string Text() const {
        return Cp1252ToUtf8(std::string(reinterpret_cast<const char*>(data + 1), data[0]));
    }
    // Zeroed, so an out buffer the library leaves untouched reads back as an empty text.
    unsigned char data[256] = {};
};

// Accepts "-" or a decimal number that fills the whole text: "12" gives 12, while "12x", "+5", an
// empty text and 3000000000 (over the int32_t range) are refused.
bool ParseInt(const std::string& text, int32_t& value) {
    if (text == "-") {
        value = Missing;
        return true;
    }
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && p == text.data() + text.size();
}

bool ParseTime(const std::string& text, TTimeStampRec& t) {
    if (text == "-") {
        t = TTimeStampRec{1901, 1, 1, 0, 0, 0, 0};
        return true;
    }
    int y, mo, d, h, mi, s;
    char tail;
    // The trailing %c catches surplus text: a full time converts six fields, "2004-05-01
    // 10:00:00x" converts seven and "2004-05-01" three, so only exactly six passes.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return false;
    t = TTimeStampRec{int16_t(y), uint16_t(mo), uint16_t(d), uint16_t(h), uint16_t(mi), uint16_t(s), 0};
    return true;
}

// One callable export. HubcallMain has checked that a holds exactly the stated number of
// arguments, so run may index it freely; run clears ok when an argument can't be parsed and then
// must not make the call.
struct Call {
    size_t arguments;
    const char* usage;
    std::function<void(void* symbol, const std::vector<std::string>& a, std::ostream& out, int32_t& result,
                       Short& err, bool& ok)>
        run;
};

// The key serves both as the name typed on the command line and as the symbol looked up in the
// library, so the two must match. The map is built on first use and its sorting gives the usage
// text its order.
const std::map<std::string, Call>& Calls() {
    static const std::map<std::string, Call> calls = {
        {"MenudbVersion",
         {0, "",
          [](void* f, const auto&, std::ostream& out, int32_t& r, Short& e, bool&) {
              int32_t v = 0;
              r = reinterpret_cast<decltype(&MenudbVersion)>(f)(&v, e.data, 255);
              out << "Version: " << v << "\n";
          }}},
        {"LaesMedlemsData",
         {1, "MEDLEM",
          [](void* f, const auto& a, std::ostream& out, int32_t& r, Short& e, bool&) {
              Short se, kreds, plan, okon;
              // The temporary Short objects live until the end of the full expression, so their
              // buffers stay valid throughout the call. 255 is the room for text in a Short: 256
              // bytes less the length byte.
              r = reinterpret_cast<decltype(&LaesMedlemsData)>(f)(Short(a[0]).data, se.data, 255, kreds.data,
                                                                  255, plan.data, 255, okon.data, 255, e.data,
                                                                  255);
              out << "SeNr: " << se.Text() << "\nKredsNr: " << kreds.Text() << "\nPlanNr: " << plan.Text()
                  << "\nOkonNr: " << okon.Text() << "\n";
          }}},
        {"SaetMedlemsData",
         {5, "MEDLEM SENR KREDSNR PLANNR OKONNR",
          [](void* f, const auto& a, std::ostream&, int32_t& r, Short& e, bool&) {
              r = reinterpret_cast<decltype(&SaetMedlemsData)>(f)(Short(a[0]).data, Short(a[1]).data,
                                                                  Short(a[2]).data, Short(a[3]).data,
                                                                  Short(a[4]).data, e.data, 255);
          }}},
        {"HentMedlemsData",
         {5, "MEDLEM SENR KREDSNR PLANNR OKONNR (* = alle)",
          [](void* f, const auto& a, std::ostream& out, int32_t& r, Short& e, bool&) {
              Short file;
              // Count and file name are printed whatever the call answered, so they start as 0 and
              // empty.
              int32_t count = 0;
              r = reinterpret_cast<decltype(&HentMedlemsData)>(f)(
                  Short(a[0]).data, Short(a[1]).data, Short(a[2]).data, Short(a[3]).data, Short(a[4]).data,
                  file.data, 255, &count, e.data, 255);
              out << "FileName: " << file.Text() << "\nCount: " << count << "\n";
          }}},
        {"HentAdgang",
         {6, "FAG EMNE ID BRUGER FRA TIL",
          [](void* f, const auto& a, std::ostream& out, int32_t& r, Short& e, bool& ok) {
              int32_t fag = 0;
              TTimeStampRec from{}, to{};
              // Everything is parsed before the call; one bad number or time leaves the export
              // uncalled.
              if (!ParseInt(a[0], fag) || !ParseTime(a[4], from) || !ParseTime(a[5], to)) {
                  ok = false;
                  return;
              }
              Short file;
              int32_t count = 0;
              r = reinterpret_cast<decltype(&HentAdgang)>(f)(fag, Short(a[1]).data, Short(a[2]).data,
                                                             Short(a[3]).data, &from, &to, file.data, 255,
                                                             &count, e.data, 255);
              out << "FileName: " << file.Text() << "\nCount: " << count << "\n";
          }}},
        {"SaetLaas",
         {2, "FAG EJENDOM",
          [](void* f, const auto& a, std::ostream&, int32_t& r, Short& e, bool& ok) {
              int32_t fag = 0;
              // Assigns and tests in one step: ok carries the outcome back to HubcallMain.
              if (!(ok = ParseInt(a[0], fag)))
                  return;
              r = reinterpret_cast<decltype(&SaetLaas)>(f)(fag, Short(a[1]).data, e.data, 255);
          }}},
        {"SletLaas",
         {2, "FAG EJENDOM",
          [](void* f, const auto& a, std::ostream&, int32_t& r, Short& e, bool& ok) {
              int32_t fag = 0;
              if (!(ok = ParseInt(a[0], fag)))
                  return;
              r = reinterpret_cast<decltype(&SletLaas)>(f)(fag, Short(a[1]).data, e.data, 255);
          }}},
        {"SaetMenuLaas",
         {0, "",
          [](void* f, const auto&, std::ostream&, int32_t& r, Short& e, bool&) {
              r = reinterpret_cast<decltype(&SaetMenuLaas)>(f)(e.data, 255);
          }}},
        {"SletMenuLaas",
         {0, "",
          [](void* f, const auto&, std::ostream&, int32_t& r, Short& e, bool&) {
              r = reinterpret_cast<decltype(&SletMenuLaas)>(f)(e.data, 255);
          }}},
    };
    return calls;
}

} // namespace

int HubcallMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    auto usage = [&err] {
        err << "Brug: kvhost hubcall LIB FUNKTION ARGUMENTER...\n";
        for (const auto& [name, call] : Calls())
            err << "      " << name << (call.arguments ? " " : "") << call.usage << "\n";
        return 2;
    };
    if (args.size() < 2)
        return usage();
    auto found = Calls().find(args[1]);
    // The count must match exactly: SaetLaas takes 2 arguments, so args must hold 4 with the
    // library and the name.
    if (found == Calls().end() || args.size() != 2 + found->second.arguments)
        return usage();
    std::string path = args[0];
    // The dynamic loader looks for a bare name on its own search path; "./" makes "Hubcall.so"
    // mean the one in the current folder.
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    std::string error;
    auto library = TDynamicLibrary::Open(path, error);
    if (!library) {
        err << "FEJL: " << error << "\n";
        return 2;
    }
    void* symbol = library->Symbol(args[1]);
    if (!symbol) {
        err << "FEJL: " << args[1] << " findes ikke i " << path << "\n";
        return 2;
    }
    const std::vector<std::string> values(args.begin() + 2, args.end());
    int32_t result = 0;
    Short errMsg;
    bool ok = true;
    // Held back because Result is printed first, yet is known only after the call.
    std::ostringstream values_out;
    found->second.run(symbol, values, values_out, result, errMsg, ok);
    if (!ok)
        return usage();
    out << "Result: " << result << "\n" << values_out.str() << "ErrMsg: " << errMsg.Text() << "\n";
    // -1 is the success answer; every other value, 0 included, exits 1.
    return result == -1 ? 0 : 1;
}

} // namespace kv::kvhost
