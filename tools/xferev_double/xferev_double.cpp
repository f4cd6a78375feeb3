// A stand-in for the field program's transfer library in tests: saveToBin writes the six
// transfer files from text fixtures instead of reading a field database.
//
//   KORVANE_XFEREV_EJENDOMDIR  the property folder; the files go to <it>/<member>/evledger/
//   KORVANE_XFEREV_FIXTURES    a folder of fixtures: <file stem>.txt per transfer file (EjdToEv.txt,
//                              MarkToEv.txt, ...), records as "Field=value" lines with "---"
//                              between records; "-" is the missing value; dates "yyyy-mm-dd";
//                              texts UTF-8. result.txt instead: the code on its first line and
//                              the message on the second, and nothing is written. partial.txt
//                              (any content): files without a fixture are left as they are, as
//                              a library that stops half-way and still answers success. cut.txt:
//                              "<file name>=<length>" lines, each written file cut or padded with
//                              zero bytes to that length.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "datalayer/buffers/bin_file.h"
#include "datalayer/buffers/ram_table.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/transferfiles/xferev_fields.h"
#include "datalayer/transferfiles/xferev_records.h"
#include "platform/code_page.h"

namespace {

namespace fs = std::filesystem;
using Field = kv::XferevField;
using Kind = kv::XferevFieldKind;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Put(uint8_t* rec, const Field& f, const std::string& value) {
    uint8_t* at = rec + f.offset;
    const bool missing = value == "-";
    switch (f.kind) {
    case Kind::Int: {
        const int32_t v =
            missing ? kv::MissingInt : static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
        std::memcpy(at, &v, 4);
        break;
    }
    case Kind::Real: {
        const double v = missing ? kv::MissingFloat : std::strtod(value.c_str(), nullptr);
        std::memcpy(at, &v, 8);
        break;
    }
    case Kind::Byte:
        *at = static_cast<uint8_t>(std::atoi(value.c_str()));
        break;
    case Kind::Date: {
        kv::TDateRec d = kv::MissingDate;
        if (!missing && value.size() == 10) {
            d = {static_cast<int16_t>(std::atoi(value.substr(0, 4).c_str())),
                 static_cast<uint16_t>(std::atoi(value.substr(5, 2).c_str())),
                 static_cast<uint16_t>(std::atoi(value.substr(8, 2).c_str()))};
        }
        std::memcpy(at, &d, sizeof d);
        break;
    }
    case Kind::Text: {
        const std::string bytes = kv::Utf8ToCp1252(value).substr(0, f.size - 1);
        std::memcpy(at, bytes.data(), bytes.size());
        break;
    }
    }
}

// The fixture's records as raw bytes.
std::vector<std::vector<uint8_t>> Records(const std::string& text, const std::vector<Field>& fields,
                                          std::size_t size) {
    std::vector<std::vector<uint8_t>> records;
    std::vector<uint8_t> rec(size, 0);
    bool any = false;
    std::istringstream in(text);
    std::string line;
    const auto flush = [&] {
        if (any) {
            records.push_back(rec);
        }
        rec.assign(size, 0);
        any = false;
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line == "---") {
            flush();
            continue;
        }
        const std::size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) {
            continue;
        }
        for (const Field& f : fields) {
            if (line.compare(0, eq, f.name) == 0 && std::strlen(f.name) == eq) {
                Put(rec.data(), f, line.substr(eq + 1));
                any = true;
            }
        }
    }
    flush();
    return records;
}

void SetMessage(uint8_t* msg, int32_t capacity, const std::string& utf8) {
    const std::string bytes =
        kv::Utf8ToCp1252(utf8).substr(0, static_cast<std::size_t>(std::max(0, capacity)));
    msg[0] = static_cast<uint8_t>(bytes.size());
    std::memcpy(msg + 1, bytes.data(), bytes.size());
}

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t mark_ev_DLL_Version() {
    return 2;
}

extern "C" __attribute__((visibility("default"))) int32_t saveToBin(int32_t /*harvestYear*/,
                                                                    const uint8_t* /*source*/,
                                                                    const uint8_t* member, uint8_t* msg,
                                                                    int32_t capacity) {
    try {
        SetMessage(msg, capacity, "");
        const std::string memberNo =
            kv::Cp1252ToUtf8(std::string(reinterpret_cast<const char*>(member + 1), member[0]));
        const fs::path dir = fs::path(Env("KORVANE_XFEREV_EJENDOMDIR")) / memberNo / "evledger";
        if (!fs::is_directory(dir)) {
            SetMessage(msg, capacity, "Bibliotek " + dir.string() + "/ findes ikke");
            return 0;
        }
        const fs::path fixtures = Env("KORVANE_XFEREV_FIXTURES");
        if (fs::exists(fixtures / "result.txt")) {
            std::istringstream in(ReadText(fixtures / "result.txt"));
            std::string code, text;
            std::getline(in, code);
            std::getline(in, text);
            SetMessage(msg, capacity, text);
            return std::atoi(code.c_str());
        }
        for (int i = 0; i < 6; ++i) {
            const kv::TXferevFile& f = kv::XferevFiles[i];
            const fs::path fixture = fixtures / (fs::path(f.FileName).stem().string() + ".txt");
            const auto records = fs::exists(fixture) ? Records(ReadText(fixture), kv::XferevFields(i),
                                                               static_cast<std::size_t>(f.RecSize))
                                                     : std::vector<std::vector<uint8_t>>{};
            const fs::path file = dir / f.FileName;
            if (records.empty()) {
                if (!fs::exists(fixtures / "partial.txt")) {
                    fs::remove(file);
                }
                continue;
            }
            // The library names the active-substance table otherwise; readers do not compare.
            kv::TRAMTable table(f.RecSize, kv::RAMTableModePlain, i == 5 ? "Aktivliste" : f.TableName, 1);
            for (const auto& r : records) {
                table.AddRec(r.data());
            }
            kv::TBinFile bin(file.string());
            bin.OpenWrite();
            table.SaveToBinFile(bin);
            bin.Close();
        }
        std::istringstream cuts(fs::exists(fixtures / "cut.txt") ? ReadText(fixtures / "cut.txt") : "");
        for (std::string line; std::getline(cuts, line);) {
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos && fs::exists(dir / line.substr(0, eq))) {
                fs::resize_file(dir / line.substr(0, eq), std::stoull(line.substr(eq + 1)));
            }
        }
        return -1;
    } catch (const std::exception& e) {
        SetMessage(msg, capacity, e.what());
        return 0;
    } catch (...) {
        SetMessage(msg, capacity, "Ukendt fejl");
        return 0;
    }
}
