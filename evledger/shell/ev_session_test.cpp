/*
 * Checks how a session is filled from its two ini files and how the application object creates and
 * frees its instances. The session test writes both files to a temporary folder, reads them in the
 * order the roles need, and then reads a second pair into the same session. The application test
 * lets factories and destructors write to one shared log, so that a single comparison proves the
 * whole sequence, including a factory that raises.
 */
#include "evledger/shell/ev_session.h"

#include <gtest/gtest.h>

#include <fstream>

#include "evledger/shell/ev_instances.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Ini files are Windows-1252 on disk.
void Write(const fs::path& file, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read. Binary mode keeps the \r\n of the text as written.
    std::ofstream(file, std::ios::binary) << text;
}

TEST(EvSession, StartValuesAndRoles) {
    kvtest::TempFolder dir{"kv_evsession_"};
    // \xF8, \xE5 and \xD8 are the Windows-1252 bytes of ø, å and Ø, which must come out as the
    // ordinary text expected below. The postnr is the missing integer, which must give 0 without a
    // report.
    Write(dir / "EvLedger.str",
          "[BRUGER]\r\ninitialer=abc\r\ndefaultniveau=V\r\nnormsymboler=J\r\nlisteoption=N\r\n"
          "toolbar=N\r\n[MEDLEM]\r\nmedlemnummer=4711\r\nnavn=Gr\xF8nneg\xE5rden\r\n"
          "postnr=-2147483647\r\nby=\xD8lstykke\r\n");
    // The initials are "abc" in the start file, so the match with " ABC " needs both the trimming
    // and the upper-casing; the layout list names only XY and gives no role.
    Write(dir / "evledger.ini",
          "[Roller]\r\nnormadministrator=XY; ABC \r\noversaettelsesadministrator=abc\r\n"
          "layoutadministrator=XY\r\n[Programmer]\r\nlommeregner=/usr/bin/galculator\r\n");
    TEvSession s;
    std::vector<std::string> errors;
    s.Dialogs.Error = [&](const std::string& t) { errors.push_back(t); };
    ReadStartValues(s, dir / "EvLedger.str");
    ReadProgramSettings(s, dir / "evledger.ini");
    EXPECT_EQ(s.UserInitials, "abc");
    EXPECT_EQ(s.UserLevel, "V");
    EXPECT_TRUE(s.ShowNormSymbols);
    EXPECT_FALSE(s.ListsAlphabetical);
    EXPECT_EQ(s.ToolbarSetting, "N");
    EXPECT_EQ(s.MemberName, "Grønnegården");
    EXPECT_EQ(s.PostCode, 0);
    EXPECT_EQ(s.City, "Ølstykke");
    EXPECT_TRUE(s.NormAdministrator);
    EXPECT_TRUE(s.TranslationAdministrator);
    EXPECT_FALSE(s.LayoutAdministrator);
    EXPECT_EQ(s.Calculator, "/usr/bin/galculator");
    EXPECT_TRUE(errors.empty());

    // A translation administrator who is no norm administrator is neither; a postcode that is no
    // number is reported and the rest is read.
    Write(dir / "evledger.ini", "[Roller]\r\noversaettelsesadministrator=ABC\r\n");
    // The postnr holds two letters O in place of zeros, so it does not parse. The town after it
    // must still be read.
    Write(dir / "EvLedger.str", "[MEDLEM]\r\npostnr=28OO\r\nby=Kolding\r\n");
    ReadStartValues(s, dir / "EvLedger.str");
    ReadProgramSettings(s, dir / "evledger.ini");
    EXPECT_FALSE(s.NormAdministrator);
    EXPECT_FALSE(s.TranslationAdministrator);
    EXPECT_EQ(s.Calculator, "");
    EXPECT_EQ(s.PostCode, 0);
    EXPECT_EQ(s.City, "Kolding");
    EXPECT_EQ(errors, std::vector<std::string>{"'28OO' is not a valid integer value"});
}

// Logs its own destruction as "-" and its name. It keeps a reference to the log, which therefore
// has to outlive the application that owns the instance.
struct Tracked : TEvInstance {
    Tracked(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~Tracked() override { log_.push_back("-" + name_); }
    std::vector<std::string>& log_;
    std::string name_;
};

TEST(EvApplication, CreatesInOrderAroundTheMainFormAndFreesTheMainFormFirstThenInReverse) {
    std::vector<std::string> log;
    {
        // The inner block ends the application's life before the log is compared, so the
        // destructor's entries are in it.
        TEvApplication app;
        for (EvSlot slot :
             {EvSlot::dmEvMain, EvSlot::dmGrundoplysninger, EvSlot::dmAffald, EvSlot::dmOversaettelse}) {
            // The slot is captured by value: the factory runs long after the loop variable is
            // gone.
            app.SetFactory(slot, [&log, slot](TEvApplication&) {
                log.push_back(std::string("+") + EvSlotName(slot));
                return std::make_unique<Tracked>(log, EvSlotName(slot));
            });
        }
        // The return type is spelled out because a body that only throws would be deduced as void,
        // which does not fit EvInstanceFactory.
        app.SetFactory(EvSlot::dmNormerAndet, [](TEvApplication&) -> std::unique_ptr<TEvInstance> {
            throw std::runtime_error("normerne mangler");
        });
        app.onError = [&log](const std::string& t) { log.push_back("! " + t); };
        // The main form comes first and is put in its slot by the program.
        app.Adopt(EvSlot::frmEvMain, std::make_unique<Tracked>(log, "frmEvMain"));
        // Stops short of the main form's slot, which is already filled; CreateRest then goes on
        // with the slots after it. The raising factory sits between dmEvMain and
        // dmGrundoplysninger, so the log shows that creation continues past it.
        app.CreateUpTo(EvSlot::frmEvMain);
        app.CreateRest();
        EXPECT_TRUE(app.As<Tracked>(EvSlot::dmAffald));
        EXPECT_FALSE(app.Get(EvSlot::dmNormerAndet));
        EXPECT_TRUE(app.CreationFailed(EvSlot::dmNormerAndet));
        EXPECT_FALSE(app.CreationFailed(EvSlot::dmAffald));
        EXPECT_FALSE(app.CreationFailed(EvSlot::dmBesaetning)) << "an area not there has not failed";
        EXPECT_EQ(EvSlotClassName(EvSlot::dmGrundoplysninger), "TdmGrundoplysninger");
    }
    // The main form's pages use the data modules of the areas after it to the last.
    EXPECT_EQ(log,
              (std::vector<std::string>{"+dmEvMain", "! normerne mangler", "+dmGrundoplysninger", "+dmAffald",
                                        "+dmOversaettelse", "-frmEvMain", "-dmOversaettelse", "-dmAffald",
                                        "-dmGrundoplysninger", "-dmEvMain"}));
}

} // namespace
} // namespace kv
