// Evledger in the test's own process on a fresh demo base folder.
#include "evledger/reports/main_road/evledger_main_road_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <sstream>

#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_layer.h"
#include "evledger/reports/dialog/frm_udskrift_bestil_basis.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/forms/ev_main_form_test_support.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/core/suite_config.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/testing/when_shown.h"
#include "menu/demo_base_folder.h"
#include "platform/code_page.h"
#include "platform/dao/dao_query.h"
#include "platform/registry.h"
#include "tools/kvdemobase/evledger_demo_data.h"

namespace kv {

namespace fs = std::filesystem;

std::vector<std::string> FiguresOf(const std::string& text, const std::string& heading, const std::string& label) {
    const std::size_t at = text.find(heading);
    if (at == std::string::npos) {
        return {};
    }
    std::istringstream lines(text.substr(at + heading.size()));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos && line.compare(start, label.size(), label) == 0) {
            std::istringstream figures(line.substr(start + label.size()));
            std::vector<std::string> out;
            for (std::string figure; figures >> figure;) {
                out.push_back(figure);
            }
            return out;
        }
    }
    return {};
}

void WithOrderingDialog(TfrmEvMain& form, const std::function<void(TfrmUdskriftBestilBasis&)>& answer) {
    bool answered = false;
    kvtest::WhenShown(
        "TfrmUdskriftBestilBasis",
        [&](QWidget* window) {
            auto* dialog = qobject_cast<TfrmUdskriftBestilBasis*>(window);
            ASSERT_NE(dialog, nullptr);
            answer(*dialog);
            answered = true;
            dialog->btnAnnuller->Click();
        },
        std::chrono::seconds(90));
    TKvMenuItem* print = form.Action("actMainHovedmenuUdskriv");
    ASSERT_NE(print, nullptr);
    print->trigger();
    EXPECT_TRUE(answered);
}

std::map<std::string, std::vector<std::string>> EvledgerMainRoad::PropertyRows() {
    TDAODatabase& db = form->dmEvMain()->dbEvEjendom;
    auto rows = [&db](const std::string& sql) {
        TDAOQuery q;
        q.SetDatabase(&db);
        q.SetSQL(sql);
        q.Open();
        std::vector<std::string> out;
        for (; !q.Eof(); q.Next()) {
            std::string row;
            for (int i = 0; i < q.FieldCount(); ++i) {
                row += q.Fields(i).FieldName() + "=" + q.Fields(i).AsString() + " ";
            }
            out.push_back(row);
        }
        return out;
    };
    std::map<std::string, std::vector<std::string>> all;
    const std::string prefix = "name=";
    for (const std::string& table : rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const std::string name = table.substr(prefix.size(), table.size() - prefix.size() - 1);
        all[name] = rows("SELECT * FROM \"" + name + "\" ORDER BY 1");
    }
    return all;
}

} // namespace kv
