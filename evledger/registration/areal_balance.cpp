// The area balance of the area page.
#include "evledger/registration/areal_balance.h"

#include "evledger/registration/dm_areal_og_produktion.h"

namespace kv {

namespace {

// Keeps the figures of the area page's edits in step with three datasets of the area module. Load
// fills values_ and before_ from the stored rows, Change stores while the user types, and Exit
// checks the limits and either accepts the value or puts the stored one back. The total area is
// computed from its parts whenever one of them changes.
constexpr double kMissing = -1e125;

} // namespace

const char* const TArealBalance::InformationText =
    "AREAL OG PRODUKTION:\nFor at udarbejde et næringsstofregnskab er det kun nødvendigt at indtaste \"Dyrket "
    "areal i alt\".\n\nHarmoniareal (areal til rådighed til udbringning af husdyrgødning) skal indtastes for at "
    "beregne antal DE pr. ha.\n\nDe øvrige oplysninger i dette skærmbillede indgår i Evledgers afsnit \"Areal og "
    "produktion\". Oplysninger om afgrøder og udbytte indgår ikke i beregningen af næringsstofregnskabet.";

TArealBalance::TArealBalance(TdmArealOgProduktion& dm, const TEvUserDialogs& dialogs) : dm_(dm), dialogs_(dialogs) {}

TArealBalance::TTarget TArealBalance::Target(TEdit edit) const {
    switch (edit) {
    case DyrketAreal:
        return {&dm_.cdsAreal, "f_are_dyrket_ha"};
    case Graes:
        return {&dm_.cdsAreal, "f_are_varig_graes_ha"};
    case Skov:
        return {&dm_.cdsAreal, "f_are_skov_ha"};
    case IkkeDyrket:
        return {&dm_.cdsAreal, "f_are_udyrket_ha"};
    case SamletAreal:
        return {&dm_.cdsAreal, "f_are_samlet_ha"};
    case Forpagtet:
        return {&dm_.cdsAreal, "f_are_forpagtet_ha"};
    case Harmoni:
        return {&dm_.cdsAreal, "f_are_harmoniareal"};
    case Vanding:
        return {&dm_.cdsVandetAreal, "f_vaa_areal_vandet_ha"};
    case AntalSmaaGrise:
        return {&dm_.cdsHusdyr, "f_hus_antal_smaagr_pr_aarsso"};
    case FoderUdnyttelse:
        return {&dm_.cdsHusdyr, "f_hus_fdrud_slsv_fe_pr_kg_tilv"};
    // Falls through to the return below the switch, so every path yields a target.
    case Maelkeydelse:
    case EditCount:
        break;
    }
    return {&dm_.cdsHusdyr, "f_hus_maelkeudn_kg_pr_aarsso"};
}

std::optional<double> TArealBalance::StoredValue(TEdit edit) const {
    const TTarget t = Target(edit);
    // A closed or empty dataset reads like an empty field: no value.
    if (!t.cds->Active() || t.cds->IsEmpty()) {
        return std::nullopt;
    }
    const TField& f = t.cds->FieldByName(t.field);
    return f.IsNull() ? std::nullopt : std::optional<double>(f.AsFloat());
}

void TArealBalance::Load() {
    for (TClientDataSet* c : {&dm_.cdsAreal, &dm_.cdsVandetAreal, &dm_.cdsHusdyr}) {
        // Closing first forces a fresh read of the period's row.
        c->Close();
        c->Open();
    }
    for (int e = 0; e < EditCount; ++e) {
        // Both start equal, so there is a value to fall back on before the first Enter.
        values_[e] = before_[e] = StoredValue(TEdit(e));
    }
}

void TArealBalance::Close() {
    for (TClientDataSet* c : {&dm_.cdsHusdyr, &dm_.cdsVandetAreal, &dm_.cdsAreal}) {
        c->Close();
    }
}

// Reads the dataset and not values_, so a typed value that was never stored is not taken as the
// fallback.
void TArealBalance::Enter(TEdit edit) { before_[edit] = StoredValue(edit); }

bool TArealBalance::Store(TEdit edit, std::optional<double> value) {
    const TTarget t = Target(edit);
    TClientDataSet& c = *t.cds;
    try {
        if (!c.Active()) {
            c.Open();
        }
        c.IsEmpty() ? c.Append() : c.Edit();
        // An empty edit clears the field instead of storing 0.
        c.FieldByName(t.field).SetValue(value ? Variant::Float(*value) : Variant());
        c.Post();
        // Changes still pending after Post mean that the row was not written, which counts as
        // refused.
        return c.ChangeCount() == 0;
    } catch (...) {
        // A refused store is not reported: the edit keeps what was typed.
        try {
            // Undoing may itself throw; the inner try keeps that from leaving Store.
            if (c.State() != TDataSetState::dsBrowse) {
                c.Cancel();
            }
            c.CancelUpdates();
        } catch (...) {
        }
        return false;
    }
}

void TArealBalance::Change(TEdit edit, std::optional<double> value) {
    // Set before storing, so the total below uses the typed value even if the store was refused.
    values_[edit] = value;
    Store(edit, value);
    if (edit == DyrketAreal || edit == Skov || edit == IkkeDyrket) {
        actSamletAreal();
    }
}

void TArealBalance::OutsideLimits(TEdit edit) {
    // Goes through Change so that the total follows the restored value.
    Change(edit, before_[edit]);
}

// Empty parts count as 0: 60 ha cultivated, no forest entered and 5 ha uncultivated give 65.
void TArealBalance::actSamletAreal() {
    // Permanent grass is part of the cultivated area and leased area part of the total.
    const double total = values_[DyrketAreal].value_or(0) + values_[Skov].value_or(0) + values_[IkkeDyrket].value_or(0);
    values_[SamletAreal] = total;
    Store(SamletAreal, total);
}

// An empty edit ranks below any real area: an empty harmony area never exceeds anything, while 10
// ha against an empty cultivated area does. Two empty edits are equal and pass.
double TArealBalance::Held(TEdit edit) const { return values_[edit].value_or(kMissing); }

bool TArealBalance::Exit(TEdit edit) {
    if (edit == DyrketAreal || edit == Skov || edit == IkkeDyrket) {
        actSamletAreal();
    }
    const char* message = nullptr;
    switch (edit) {
    case Harmoni:
        message = Held(Harmoni) > Held(DyrketAreal) ? HarmoniMessage : nullptr;
        break;
    case Vanding:
        message = Held(Vanding) > Held(DyrketAreal) ? VandingMessage : nullptr;
        break;
    case Graes:
        message = Held(Graes) > Held(DyrketAreal) ? GraesMessage : nullptr;
        break;
    // Either side can break this rule, so leaving either edit checks it.
    case Forpagtet:
    case SamletAreal:
        message = Held(Forpagtet) > Held(SamletAreal) ? ForpagtetMessage : nullptr;
        break;
    default:
        break;
    }
    if (message) {
        dialogs_.Fail(message);
        // The total is computed from its parts and stays as computed.
        if (edit != SamletAreal) {
            // Only the stored figure goes back; values_ keeps the typed one, so leaving the edit
            // again reports it again.
            Store(edit, before_[edit]);
        }
        return false;
    }
    // Typing stores quietly; the value left in the edit is said when it was not stored.
    if (!Store(edit, values_[edit])) {
        // A refused store is reported but breaks no limit, so Exit still answers true.
        dialogs_.Fail(StoreFailedMessage);
    }
    before_[edit] = values_[edit];
    return true;
}

std::string TArealBalance::ActivationNotice() const {
    // An entered 0 counts as a value, so the text appears only while the cultivated area is empty.
    return values_[DyrketAreal] ? std::string() : std::string(InformationText);
}

} // namespace kv
