// Where the later parts of Evledger plug into the shell: the banner pages' forms, the report
// dialog, the field import, the structure upgrade, the refresh of the registration page after a
// period change and the comment-text page's commands. An empty entry leaves its part out: the
// page stays empty, its command disabled.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace kv {

class TClientDataSet;
class TfrmEvMain;

struct TEvRegistries {
    // The child form of banner page 0 Registrering, 1 Tabeller, 2 Ejendom, made when the page is
    // first shown, inside parent.
    std::array<std::function<QWidget*(TfrmEvMain& main, QWidget* parent)>, 3> BannerPages;
    // The report-ordering dialog, shown modally.
    std::function<void(TfrmEvMain& main)> ReportDialog;
    // The field import of the harvest year for the member, steps 1 and 2.
    std::function<void(TfrmEvMain& main, int harvestYear, const std::string& memberNumber)> FieldImport;
    // Raises the norm (norms true) or property database from version `from` to `to`; raises on
    // failure. Empty: the database manager's own upgrade scripts.
    std::function<void(TfrmEvMain& main, bool norms, int from, int to)> StructureUpgrade;
    // The registration page shows the new current period (its header and its shown area).
    std::function<void(TfrmEvMain& main)> RefreshRegistreringForPeriode;
    // The comment-text page, when it is shown instead of the data page: its text saved, its
    // previous period's texts copied, its clipboard, its help context.
    std::function<bool(TfrmEvMain& main)> TextPageShown;
    std::function<void(TfrmEvMain& main)> SaveTextPage;
    std::function<void(TfrmEvMain& main)> CopyTextsFromPreviousPeriod;
    std::function<void(TfrmEvMain& main, int operation)> TextClipboard; // 0 cut, 1 copy, 2 paste
    std::function<std::uint32_t(TfrmEvMain& main)> TextPageHelpContext;
    // The norm texts the base information looks up (the other-norms module's cdsNormTekster).
    std::function<TClientDataSet*(TfrmEvMain& main)> NormTexts;
    // The unit names by id (0 to 1000) valid in the current period, for the grid pages.
    std::function<std::vector<std::string>(TfrmEvMain& main)> UnitNames;
    // The current period, the shown page or the user's values changed: the parts that keep their
    // own copy of them take the new values.
    std::function<void(TfrmEvMain& main)> SessionChanged;
};

} // namespace kv
