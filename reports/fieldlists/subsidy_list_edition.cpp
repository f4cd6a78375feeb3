#include "reports/fieldlists/subsidy_list_edition.h"

namespace kv::reports {

const SubsidyListEdition& Organic2002() {
    static const SubsidyListEdition edition{
        10000,
        "Økologi tilsagnsansøgning",
        EncodeDate(2002, 8, 1),
        EncodeDate(2003, 7, 31),
        false,
        1,
        true,
        false,
        true,
        false,
        true,
        ListFooter::Signature,
        "Økologi tilsagnsansøgning (5-årigt)",
        {"Skema 2", "Markplan"},
        "År",
        {"Grund-tilskud søges                   (sæt X)", "Omlæg-nings-tilskud søges        (sæt X)",
         "Suppl. omlæg-nings-tilskud søges (sæt X)", "SFL-tillæg søges                    (sæt X)",
         "Tilskud til ved-varende græs søges (sæt X)"}};
    return edition;
}

const SubsidyListEdition& Organic2003() {
    static const SubsidyListEdition edition{
        10000,
        "Økologi tilsagnsansøgning",
        EncodeDate(2003, 8, 1),
        EncodeDate(2004, 7, 31),
        true,
        0,
        false,
        true,
        true,
        false,
        false,
        ListFooter::TotalArea,
        "D. Omlægningstilskud og miljøbetinget tilskud til autoriserede økologer",
        {"Marker, hvortil der søges tilskud", "Tilsagnsperioden begynder den 1. januar 2004"},
        "  År",
        {"Omlæg-nings-tilskud søges (hvis ja, sæt x)", "Miljøbe-tinget tilskud søges (hvis ja, sæt x)",
         "Er der pålagt en anden for-pligtelse lig økologifor-pligtelsen på arealet? (hvis ja, sæt x)"}};
    return edition;
}

const SubsidyListEdition& EnvironmentSubsidy2003() {
    static const SubsidyListEdition edition{10008,
                                            "MB-tilskud (afsnit C i ansøgningen)",
                                            EncodeDate(2003, 8, 1),
                                            EncodeDate(2004, 7, 31),
                                            true,
                                            0,
                                            false,
                                            true,
                                            false,
                                            true,
                                            false,
                                            ListFooter::Nothing,
                                            "C. Miljøbetinget tilskud, marker der søges tilskud til",
                                            {"Tilsagnsperioden begynder den 1. september 2004"},
                                            "",
                                            {"Miljøbetinget tilskud søges (hvis ja, sæt x)"}};
    return edition;
}

} // namespace kv::reports
