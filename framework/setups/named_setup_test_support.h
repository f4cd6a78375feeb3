// Test fixture of the named setups: the program's setup database on the test's backend, a
// current user "ABC" of module 10, batch mode (boxes answered by their default) and the boxes'
// texts collected from the trace.
#pragma once

#include <string>
#include <vector>

#include "datalayer/general/module_keys.h"
#include "datalayer/general/program_switches.h"
#include "framework/mainform/current_records.h"
#include "framework/setups/setup_database_test_support.h"
#include "framework/setups/setup_store.h"
#include "framework/testing/trace_capture.h"

namespace kv::test {

class NamedSetupTest : public SetupDatabaseTest {
protected:
    void SetUp() override {
        SetupDatabaseTest::SetUp();
        if (IsSkipped())
            return;
        ODBCLayer().GetODBCConnectString = layer.GetODBCConnectString;
        std::strcpy(user.initialer, "ABC");
        SetCurrentRecords(&user, &member);
        MainFormQueries().moduleNumber = [] { return Module; };
        InitProgramSwitches({"-C"});
        trace = std::make_unique<kvtest::TraceCapture>();
    }

    void TearDown() override {
        trace.reset();
        SetupDatabase().FreeSetupBuffers();
        SetupDatabase().Disconnect();
        FinishProgramSwitches();
        ResetProgramSwitches();
        ResetMainFormQueries();
        SetCurrentRecords(nullptr, nullptr);
        ODBCLayer().GetODBCConnectString = nullptr;
        SetupDatabaseTest::TearDown();
    }

    // The texts of the boxes shown since the last call.
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        const std::vector<std::string>& lines = trace->Lines();
        for (size_t i = seen; i < lines.size(); ++i)
            if (lines[i].rfind("MSGBOX: ", 0) == 0)
                texts.push_back(lines[i].substr(lines[i].find(": ", 8) + 2));
        seen = lines.size();
        return texts;
    }

    static TSetupIdentity Identity() {
        TSetupIdentity identity;
        identity.Fag = Module;
        identity.SetupId = 3;
        identity.ContextNumber = 77;
        return identity;
    }

    TMEBruger user{};
    TMEMedlem member{};
    std::unique_ptr<kvtest::TraceCapture> trace;
    size_t seen = 0;
};

} // namespace kv::test
