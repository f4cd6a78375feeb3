// The area balance beside the area page's grid: the period's areas, the irrigable area and the
// production key figures, each stored at every change, the total kept as cultivated + forest +
// uncultivated, and the balance checked when an edit is left. A value refused on leaving is not
// left in the database: the field returns to what it held before the edit, while the edit keeps
// the value for correction.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace kv {

class TClientDataSet;
class TdmArealOgProduktion;
struct TEvUserDialogs;

class TArealBalance {
public:
    enum TEdit {
        DyrketAreal,
        Graes,
        Skov,
        IkkeDyrket,
        SamletAreal,
        Forpagtet,
        Harmoni,
        Vanding,
        AntalSmaaGrise,
        FoderUdnyttelse, // hundredths of a feed unit per kg gain
        Maelkeydelse,
        EditCount
    };

    TArealBalance(TdmArealOgProduktion& dm, const TEvUserDialogs& dialogs);

    // Reopens the three rows of the period and shows their values.
    void Load();
    // Closes the rows (the area row last but one, as the page closes).
    void Close();

    std::optional<double> Value(TEdit edit) const { return values_[edit]; }
    // The user starts editing: what the field holds now is what a refused value gives back.
    void Enter(TEdit edit);
    // The edit's text changed: stored at once; the total follows its three parts.
    void Change(TEdit edit, std::optional<double> value);
    // The edit's text lies outside its limits (leaving will refuse it): the value from before the
    // typing is stored again, never a part of the refused text.
    void OutsideLimits(TEdit edit);
    // Leaving the edit: false (the message shown) keeps the focus in it.
    bool Exit(TEdit edit);
    // The total of cultivated, forest and uncultivated area, stored.
    void actSamletAreal();

    static constexpr const char* HarmoniMessage = "Harmoni areal må ikke overstige det dyrkede areal";
    static constexpr const char* VandingMessage = "Markvandingsareal må ikke overstige det dyrkede areal";
    static constexpr const char* GraesMessage = "Heraf varig græs må ikke overstige værdien af dyrket areal";
    static constexpr const char* ForpagtetMessage = "Det forpagtede areal kan ikke være større end det samlede areal";
    static constexpr const char* StoreFailedMessage = "Værdien kunne ikke gemmes i databasen.";
    static const char* const InformationText;

    // The information shown when the page is activated without a cultivated area; empty otherwise.
    std::string ActivationNotice() const;

private:
    struct TTarget {
        TClientDataSet* cds;
        const char* field;
    };
    TTarget Target(TEdit edit) const;
    // False when the database refused it (the row is cancelled; the edit keeps its value).
    bool Store(TEdit edit, std::optional<double> value);
    std::optional<double> StoredValue(TEdit edit) const;
    // The value as the edit holds it: an empty edit is -1e125.
    double Held(TEdit edit) const;

    TdmArealOgProduktion& dm_;
    const TEvUserDialogs& dialogs_;
    std::array<std::optional<double>, EditCount> values_{};
    std::array<std::optional<double>, EditCount> before_{};
};

} // namespace kv
