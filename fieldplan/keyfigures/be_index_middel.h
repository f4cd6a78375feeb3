// The treatment-index dose of a pesticide consumption: the dose the national tables count as one
// treatment for the product, crop and problem, and the applied amount's index against it.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include "datalayer/general/date_records.h"
#include "fieldplan/keyfigures/kept_answers.h"
#include "fieldplan/keyfigures/noegle_tal.h"

namespace kv {

// Which treatments count, by BHD_REGISTRERET: planned only, registered only, or all.
enum class TBehandlingsFilter : uint8_t { Planlagte = 0, Registrerede = 1, Alle = 2 };

class TntBeIndexMiddel : public TNoegleTal {
public:
    // Listens to the crop, treatment, consumption, package, product-norm, standard-crop, PCP-crop
    // and BI-table buffers.
    TntBeIndexMiddel(TKeyFigureEngine& engine, std::string name);

    // The BI dose of consumption forbrugId of year; MissingFloat when it cannot be found (every
    // missing row is logged). No error leaves the figure.
    double Value(int32_t forbrugId, int32_t aar);
    // The treatment index (applied amount over the BI dose) of consumption forbrugId of year when
    // the filter counts its treatment; MissingFloat otherwise, and the figure then stays dirty so
    // that the next request computes again.
    double Value(int32_t forbrugId, TBehandlingsFilter filter, int32_t aar);
    // The applied amount over the BI dose, from the last Value.
    double BehandlingsIndeks() const { return index_; }

    void Recalculate() override;

private:
    // What one consumption's computation leaves behind.
    struct TDose {
        double Index = MissingFloat;
        std::string MiddelRef;
        double Maengde = MissingFloat;
        double AnvendtMaengde = MissingFloat;
        int32_t PcpAfgrId = MissingInt;
        TDateRec Dato = MissingDate;
        int32_t Anvendelse = MissingInt;
        double BiDosis = MissingFloat;
    };

    void Compute();
    // Leaves the dose as it is when the tables hold none for the product.
    void FindBiDose(int32_t doseringstype, int32_t problem, int32_t dateCode, const TDateRec& productDate);

    double index_ = MissingFloat;
    int32_t forbrugId_ = MissingInt;
    std::string middelRef_;
    double maengde_ = MissingFloat;
    double anvendtMaengde_ = MissingFloat;
    int32_t pcpAfgrId_ = MissingInt;
    TDateRec dato_ = MissingDate;
    int32_t anvendelse_ = MissingInt;
    double biDosis_ = MissingFloat;
    int32_t aar_ = MissingInt;
    TBehandlingsFilter filter_ = TBehandlingsFilter::Alle;
    bool rejected_ = false;
    TKeptAnswers<std::tuple<int32_t, TBehandlingsFilter, int32_t>, TDose> answers_;
};

} // namespace kv
