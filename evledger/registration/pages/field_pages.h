// The field areas' pages that carry figures of the period beside their lines: the deposition
// rates over the irrigation lines, the farm's glyphosate and wild-oat index over the crop lines
// of the treatment index, and the reference figure over the pesticide products.
#pragma once

#include <array>
#include <optional>

#include "evledger/registration/pages/area_kons_page.h"

namespace kv {

class TdmArealOgProduktion;
class TdmDepositionVanding;
class TdmPesticiderAktivstof;
class TdmPesticiderBehandlingsindex;
class TKvEdit;
class TKvMenuItem;
class TKvPopupMenu;
class TKvReal;

class TfrmRegistreringDepositionVanding : public TAreaKonsPage {
    Q_OBJECT

public:
    TfrmRegistreringDepositionVanding(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow,
                                      TdmDepositionVanding& dm, TdmArealOgProduktion& area, int treeNode);

    // N, P, K, Mg, S: edtNKgPrHa ... edtSKgPrHa.
    TKvEdit* Rate(int nutrient) const { return rates_[std::size_t(nutrient)]; }
    TKvPopupMenu* pumEjendom2 = nullptr;
    // "Basisværdi" (Ctrl+B): the municipality's rates over the typed ones.
    TKvMenuItem* actBasisVaerdiDeposition = nullptr;
    // The edit's value into the period's row; onExit: an empty edit stores no rate, else 0.
    void StoreRate(int nutrient, bool onExit);
    // The water norm's contents are offered for a line with its quantity of water.
    bool OffersBasisValue() const override;

private:
    void ShowRates();
    void StoreRateValue(int nutrient, std::optional<double> value, bool onExit);

    TdmDepositionVanding& dm_;
    TdmArealOgProduktion& area_;
    std::array<TKvEdit*, 5> rates_{};
    // Each rate as it stood before the user began to type over it: shown, or left with its edit.
    std::array<std::optional<double>, 5> left_{};
    // Typed into since shown or last left.
    std::array<bool, 5> edited_{};
    bool loading_ = false;
};

class TfrmRegistreringPesticiderBehandlingsindex : public TAreaKonsPage {
    Q_OBJECT

public:
    TfrmRegistreringPesticiderBehandlingsindex(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow,
                                               TdmPesticiderBehandlingsindex& dm, int treeNode);

    TKvReal* edtKvikBI = nullptr;
    // Display only: the glyphosate target of the period.
    TKvReal* edtKvikMaal = nullptr;
    TKvReal* edtFlyvehavremidlerBI = nullptr;
    void Activated(bool active, bool first) override;

protected:
    // An edit with the focus shows its hint beside it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StoreFarmBI(int kind);
    void ShowFarmFigures();

    TdmPesticiderBehandlingsindex& dm_;
    // The glyphosate and the wild-oat BI as they stood before the user began to type over them.
    std::array<std::optional<double>, 2> left_{};
    bool loading_ = false;
};

class TfrmRegistreringPesticiderAktivstof : public TAreaKonsPage {
    Q_OBJECT

public:
    TfrmRegistreringPesticiderAktivstof(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow,
                                        TdmPesticiderAktivstof& dm, int treeNode);

    TKvReal* edtReferencetalAktivstof = nullptr;
    // The edit's figure (empty: none) into the period's row.
    void StoreReferencetal();

private:
    TdmPesticiderAktivstof& dm_;
};

} // namespace kv
