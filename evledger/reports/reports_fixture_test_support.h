// A fresh property and norm database opened as the program opens them, with the report module,
// the base information module and a session on member 4711: what the section tests start from.
// The print clock is fixed and the regional settings are Danish.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "evledger/reports/dm_udskrifter.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/ev_instances.h"
#include "evledger/shell/ev_session.h"
#include "evledger/shell/grundoplysninger.h"
#include "platform/dataset/variant.h"
#include "platform/report/prepared_report.h"
#include "testing/temp_folder.h"

namespace kv {

// True when a band of that name printed on any page.
bool HasBand(const report::PreparedReport& r, const std::string& name);
// The text the control printed first; "(absent)" when it printed nowhere.
std::string PrintedText(const report::PreparedReport& r, const std::string& control);
// Each page's page number as printed (qrsdEvSidenr); "-" for a page without one.
std::vector<std::string> PageNumbers(const report::PreparedReport& r);

class ReportsFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // A period of the current member; id 0 takes the next counter value. Returns its id.
    int AddPeriod(TDateTime start, TDateTime end, int id = 0);
    // The period becomes the session's and the job's current one.
    void UsePeriod(int id);
    // A statement on the property database with :p1, :p2, ... bound in order.
    void Exec(const std::string& sql, const std::vector<Variant>& args = {});
    Variant Scalar(const std::string& sql, const std::vector<Variant>& args = {});
    // The same on the norm database.
    void ExecNorm(const std::string& sql, const std::vector<Variant>& args = {});
    // A standard text of the norm data, valid from 2000 on at the national level.
    void AddNormText(int id, int group, const std::string& text);
    // One row of table for the period: its period column and the values given.
    void AddRow(const std::string& table, const std::string& periodColumn, int period,
                const std::vector<std::pair<std::string, Variant>>& values);
    // One norm row valid from 2000 on at the national level: its id and the values given.
    void AddNorm(const std::string& table, const std::string& tag, int id,
                 const std::vector<std::pair<std::string, Variant>>& values);
    // The balances' worked example for the period (N only: feed, animals, milk, livestock lines of
    // 60 and 40 DE, bedding, manure, fertiliser, seed, fixation, deposition, stocks, sales, 100 ha).
    void AddWorkedExample(int period);
    // Its livestock norms: animal types 1 and 2, stable system 1 and their ex-storage norms.
    void AddWorkedNorms();

    TdmEvMain& dm() { return *app.As<TdmEvMain>(EvSlot::dmEvMain); }
    TdmGrundoplysninger& grund() { return *app.As<TdmGrundoplysninger>(EvSlot::dmGrundoplysninger); }
    TdmUdskrifter& udskrifter() { return *app.As<TdmUdskrifter>(EvSlot::dmUdskrifter); }
    TReportEnvironment& env() { return udskrifter().Env; }

    kvtest::TempFolder base{"kv_evreports_"};
    TEvSession session;
    TEvApplication app;
    std::vector<std::string> messages;
};

} // namespace kv
