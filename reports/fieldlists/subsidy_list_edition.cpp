/*
 * Holds the fixed settings of the three subsidy field lists, each in a function that returns one
 * constant record. SubsidyListInfo reads the number, title, dates and main-field flag to describe
 * a report; TOekoAnsoeg reads the layout and selection settings while it builds and prints the
 * form. The initialisers are positional, so their order must follow the struct's members: a swap
 * among the neighbouring flags still compiles and silently changes the layout or the choice of
 * fields.
 */
#include "reports/fieldlists/subsidy_list_edition.h"

namespace kv::reports {

// The heads' soft hyphens (\u00AD) are where the form breaks their words in its narrow columns,
// shown only where a line breaks there; "(sæt X)" holds together by a no-break space.

const SubsidyListEdition& Organic2002() {
    // Built on the first call and shared afterwards, so callers may keep the reference. The report
    // year is FraAar + 1: with FraAar 2002, fields of 2003 are listed while the header's period
    // begins at 2002.
    static const SubsidyListEdition edition{10000,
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
                                            {"Grund\u00ADtilskud søges                   (sæt\u00A0X)",
                                             "Omlæg\u00ADnings\u00ADtilskud søges        (sæt\u00A0X)",
                                             "Suppl. omlæg\u00ADnings\u00ADtilskud søges (sæt\u00A0X)",
                                             "SFL-tillæg søges                    (sæt\u00A0X)",
                                             "Tilskud til ved\u00ADvarende græs søges (sæt\u00A0X)"}};
    return edition;
}

const SubsidyListEdition& Organic2003() {
    // Carries the same number, 10000, as the 2002/03 list; the validity dates tell them apart.
    // Here the report year equals FraAar and the header starts a year earlier: FraAar 2004 lists
    // fields of 2004 under a period beginning in 2003.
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
        {"Omlæg\u00ADnings\u00ADtilskud søges (hvis ja, sæt\u00A0x)",
         "Miljøbe\u00ADtinget tilskud søges (hvis ja, sæt\u00A0x)",
         "Er der pålagt en anden for\u00ADpligtelse lig økologifor\u00ADpligtelsen på arealet? (hvis ja, "
         "sæt\u00A0x)"}};
    return edition;
}

const SubsidyListEdition& EnvironmentSubsidy2003() {
    // Without crop and time columns the year head is not read, so it is left empty, and the single
    // cross column gets a weight of 40 instead of 15.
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
