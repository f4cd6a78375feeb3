// kvhost: a stand-in for the field program that loads report libraries, feeds them data sets
// from text fixtures and prints or previews the report. Links no Qt: a library brings its own.
//
//   kvhost report LIB info
//   kvhost report LIB print|preview|preview-print DIR [--pdf OUT] [--trace OUT.txt] [--copies N]
//                                       [--printer-index N] [--close-preview]
//                                       [--preview-trace OUT.txt] [--clock "yyyy-mm-dd hh:mm:ss"]
//                                       [--layout-check OUT.txt]
// preview-print previews and then prints on one SetData, as a user who prints from the
// preview's data; the preview's trace goes to --preview-trace, the print's to --trace.
// --layout-check writes the last run's text laid over text, outside its band or page, or broken
// inside a word, one finding a line (empty for clean pages).
//   kvhost xml LIB DIR OUT      (a library that writes the fertiliser accounts as XML)
//   kvhost hubcall LIB FUNCTION ARG...   (one call of the menu-database library)
//   kvhost odbcprobe LIB        (whether the ODBC driver probe finds the SQLite3 driver)
//   kvhost upg LIB info | run DBTYPE INITIALS [--maxlen N]   (a structure-converter library)
//   kvhost pdabridge LIB --user U --member M --flags F --plan N [--answers FILE]   (the handheld library)
//
// The exit code is the library's last error code (0 when every call succeeded); a problem of
// kvhost's own (a missing library, export or fixture field) exits 2 with a "FEJL:" line.
#include "platform/code_page.h"
#include "platform/date_time.h"
#include "platform/dynamic_library.h"
#include "platform/number_text.h"
#include "reports/hostdata/host_data_sets.h"
#include "tools/kvhost/bin_dump.h"
#include "tools/kvhost/converter_client.h"
#include "tools/kvhost/hubcall_client.h"
#include "tools/kvhost/pdabridge_client.h"
#include "tools/kvhost/report_library_client.h"
#include "tools/kvhost/transfer_client.h"
#include "tools/kvhost/xml_library_client.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

using namespace kv::kvhost;

namespace {

int Usage() {
    std::cerr
        << "Brug: kvhost report LIB info\n"
           "      kvhost report LIB print|preview|preview-print DIR [--pdf OUT] [--trace OUT.txt]\n"
           "                                          [--copies N] [--printer-index N] [--close-preview]\n"
           "                                          [--preview-trace OUT.txt] [--clock TID]\n"
           "                                          [--layout-check OUT.txt]\n"
           "      kvhost xml LIB DIR OUT\n"
           "      kvhost hubcall LIB FUNKTION ARGUMENTER...\n"
           "      kvhost odbcprobe LIB\n"
           "      kvhost upg LIB info | run DBTYPE INITIALER [--maxlen N]\n"
           "      kvhost pdabridge LIB --user U --member M --flags F --plan N [--answers FIL]\n"
           "      kvhost xferev LIB HØSTÅR MEDLEM [--capacity N]\n"
           "      kvhost bindump FIL\n"
           "      kvhost mark LIB budget|control MEDLEM HØSTÅR [--int] [--prodgren N] [--economy] [--sums]\n"
           "                                                [--capacity N]\n";
    return 2;
}

int Fail(const std::string& text) {
    std::cerr << "FEJL: " << text << "\n";
    return 2;
}

std::string DateText(double value) {
    return kv::FormatDateTime("yyyy-mm-dd", value);
}

int LibraryFailure(ReportLibraryClient& library, const char* call) {
    const LastError error = library.Error();
    std::cerr << "FEJL: " << call << " gav fejl " << error.code << ": " << error.text << "\n";
    return error.code != 0 ? error.code : 1;
}

int Info(ReportLibraryClient& library) {
    int32_t no = 0;
    double validFrom = 0, validTo = 0;
    kv_short_string title{};
    HostDataSets dataSets, params;
    if (!library.GetDLLInfo(&no, &validFrom, &validTo, &title, 255, dataSets.Strings(), params.Strings()))
        return LibraryFailure(library, "GetDLLInfo");
    std::cout << "No: " << no << "\n";
    std::cout << "ValidFrom: " << DateText(validFrom) << "\n";
    std::cout << "ValidTo: " << DateText(validTo) << "\n";
    std::cout << "Title: " << kv::Cp1252ToUtf8(std::string_view(title.text, title.length)) << "\n";
    for (const std::string& request : dataSets.Requests())
        std::cout << "DataSet: " << request << "\n";
    for (const std::string& request : params.Requests())
        std::cout << "Param: " << request << "\n";
    return library.Error().code;
}

struct RunOptions {
    bool preview = false;
    bool thenPrint = false; // preview, then print on the same data
    std::string previewTrace;
    std::filesystem::path folder;
    std::string pdf;
    std::string trace;
    int copies = 1;
    int printerIndex = -1;
    bool closePreview = false;
};

int Run(ReportLibraryClient& library, const RunOptions& options) {
    int32_t no = 0;
    double validFrom = 0, validTo = 0;
    kv_short_string title{};
    HostDataSets requests, params;
    if (!library.GetDLLInfo(&no, &validFrom, &validTo, &title, 255, requests.Strings(), params.Strings()))
        return LibraryFailure(library, "GetDLLInfo");

    // The data sets the library asks for, each from its fixture; one without a fixture is left
    // out of the list, and the library then reports it.
    HostDataSets data;
    for (const std::string& request : requests.Requests()) {
        try {
            if (!data.LoadFixture(options.folder, request))
                std::cerr << "ADVARSEL: ingen fil " << request << ".rec i " << options.folder.string()
                          << "\n";
        } catch (const std::exception& e) {
            return Fail(e.what());
        }
    }
    if (!options.trace.empty())
        setenv("KORVANE_REPORT_TRACE", options.trace.c_str(), 1);
    if (options.thenPrint)
        setenv("KORVANE_REPORT_TRACE", options.previewTrace.c_str(), 1);
    if (options.closePreview)
        setenv("KORVANE_PREVIEW_CLOSE", "1", 1);

    int result = 0;
    if (!library.AllocateResources())
        return LibraryFailure(library, "AllocateResources");
    if (!library.SetData(data.Strings()))
        result = LibraryFailure(library, "SetData");
    else if (!library.SetPort(options.pdf))
        result = LibraryFailure(library, "SetPrinterPort");
    else if (!library.SetPrinterOptions(options.copies, options.printerIndex, 0))
        result = LibraryFailure(library, "SetPrinterOptions");
    else if (options.preview ? !library.Preview() : !library.Print())
        result = LibraryFailure(library, options.preview ? "Preview" : "Print");
    else if (options.thenPrint) {
        if (options.trace.empty())
            unsetenv("KORVANE_REPORT_TRACE");
        else
            setenv("KORVANE_REPORT_TRACE", options.trace.c_str(), 1);
        if (!library.Print())
            result = LibraryFailure(library, "Print");
    }
    if (!library.FreeResources() && result == 0)
        result = LibraryFailure(library, "FreeResources");
    return result != 0 ? result : library.Error().code;
}

// SetData from the fixtures, SetFileName(out), DoXmlDump; prints the last error's code and text.
int RunXml(XmlLibraryClient& library, const std::filesystem::path& folder, const std::string& out) {
    int32_t no = 0;
    double validFrom = 0, validTo = 0;
    kv_short_string title{};
    HostDataSets requests, params;
    HostDataSets data;
    if (library.GetDLLInfo(&no, &validFrom, &validTo, &title, 255, requests.Strings(), params.Strings())) {
        for (const std::string& request : requests.Requests()) {
            try {
                if (!data.LoadFixture(folder, request))
                    std::cerr << "ADVARSEL: ingen fil " << request << ".rec i " << folder.string() << "\n";
            } catch (const std::exception& e) {
                return Fail(e.what());
            }
        }
        if (library.AllocateResources() && library.SetData(data.Strings()) && library.SetFile(out))
            library.DoXmlDump();
        library.FreeResources();
    }
    const LastError error = library.Error();
    std::cout << "Kode: " << error.code << "\n";
    std::cout << "Tekst: " << error.text << "\n";
    return error.code;
}

// The name crosses the interface as a ShortString in Windows-1252: one that does not fit would
// name another file.
bool FitsShortString(const std::string& utf8) {
    const std::string bytes = kv::Utf8ToCp1252(utf8);
    return bytes.size() <= 255 && kv::Cp1252ToUtf8(bytes) == utf8;
}

int XmlMain(const std::vector<std::string>& args) {
    if (args.size() != 4)
        return Usage();
    std::string libraryPath = args[1];
    if (libraryPath.find('/') == std::string::npos)
        libraryPath = "./" + libraryPath;
    const std::filesystem::path folder = args[2];
    if (!std::filesystem::is_directory(folder))
        return Fail("mappen " + folder.string() + " findes ikke");
    if (!FitsShortString(args[3]))
        return Fail("filnavnet kan ikke gives som højst 255 Windows-1252-tegn: " + args[3]);
    std::string errorText;
    std::unique_ptr<XmlLibraryClient> library = XmlLibraryClient::Open(libraryPath, errorText);
    if (!library)
        return Fail(errorText);
    const int code = RunXml(*library, folder, args[3]);
    std::cout.flush();
    std::_Exit(code);
}

bool ParseNumber(const std::string& text, int& value) {
    int32_t number = 0;
    if (!kv::TryStrToInt(text, number))
        return false;
    value = number;
    return true;
}

// One call of ODBCdriverOk.
int OdbcProbeMain(const std::vector<std::string>& args) {
    if (args.size() != 2)
        return Usage();
    std::string path = args[1];
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    std::string error;
    auto library = kv::TDynamicLibrary::Open(path, error);
    if (!library)
        return Fail(error);
    auto probe = library->Bind<int32_t (*)()>("ODBCdriverOk");
    if (!probe)
        return Fail("ODBCdriverOk findes ikke i " + path);
    std::cout << "ODBCdriverOk: " << probe() << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "xml")
        return XmlMain(args);
    if (!args.empty() && args[0] == "hubcall")
        return HubcallMain(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
    if (!args.empty() && args[0] == "odbcprobe")
        return OdbcProbeMain(args);
    if (!args.empty() && args[0] == "bindump")
        return BinDumpMain(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
    if (!args.empty() && args[0] == "xferev")
        return XferevMain(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
    if (!args.empty() && args[0] == "mark")
        return MarkMain(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
    if (!args.empty() && args[0] == "upg")
        return ConverterMain(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
    if (!args.empty() && args[0] == "pdabridge")
        return PdaBridgeMain(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
    if (args.size() < 3 || args[0] != "report")
        return Usage();
    std::string libraryPath = args[1];
    if (libraryPath.find('/') == std::string::npos)
        libraryPath = "./" + libraryPath;
    const std::string& command = args[2];
    if (command != "info" && command != "print" && command != "preview" && command != "preview-print")
        return Usage();

    RunOptions options;
    if (command != "info") {
        if (args.size() < 4)
            return Usage();
        options.thenPrint = command == "preview-print";
        options.preview = command == "preview" || options.thenPrint;
        options.folder = args[3];
        if (!std::filesystem::is_directory(options.folder))
            return Fail("mappen " + options.folder.string() + " findes ikke");
        for (size_t i = 4; i < args.size(); ++i) {
            const std::string& option = args[i];
            const bool hasValue = i + 1 < args.size();
            if (option == "--pdf" && hasValue)
                options.pdf = args[++i];
            else if (option == "--trace" && hasValue)
                options.trace = std::filesystem::absolute(args[++i]).string();
            else if (option == "--copies" && hasValue && ParseNumber(args[i + 1], options.copies))
                ++i;
            else if (option == "--printer-index" && hasValue &&
                     ParseNumber(args[i + 1], options.printerIndex))
                ++i;
            else if (option == "--preview-trace" && hasValue)
                options.previewTrace = std::filesystem::absolute(args[++i]).string();
            else if (option == "--layout-check" && hasValue)
                setenv("KORVANE_REPORT_LAYOUT_CHECK", std::filesystem::absolute(args[++i]).c_str(), 1);
            else if (option == "--clock" && hasValue)
                setenv("KORVANE_REPORT_CLOCK", args[++i].c_str(), 1); // the print time the pages show
            else if (option == "--close-preview")
                options.closePreview = true;
            else
                return Fail("ukendt eller ufuldstændigt valg " + option);
        }
    } else if (args.size() != 3) {
        return Usage();
    }

    // The port crosses the interface as a ShortString in Windows-1252: a path that does not fit
    // would name another file.
    if (kv::Cp1252ToUtf8(kv::Utf8ToCp1252(options.pdf)) != options.pdf)
        return Fail("PDF-stien kan ikke skrives med Windows-1252-tegn: " + options.pdf);
    if (kv::Utf8ToCp1252(options.pdf).size() > 255)
        return Fail("PDF-stien er længere end 255 tegn: " + options.pdf);

    std::string errorText;
    std::unique_ptr<ReportLibraryClient> library = ReportLibraryClient::Open(libraryPath, errorText);
    if (!library)
        return Fail(errorText);
    const int code = command == "info" ? Info(*library) : Run(*library, options);
    std::cout.flush();
    // Leave at once: the library's own Qt objects are not taken down behind its back.
    std::_Exit(code);
}
