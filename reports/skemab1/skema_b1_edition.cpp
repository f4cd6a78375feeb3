/*
 * Builds the three constant rows that the report reads its yearly differences from. Each function
 * holds its row in a local static, filled on the first call and handed out by reference from then
 * on. TSkemaB1 keeps that reference rather than a copy, so a row has to outlive the reports made
 * with it. The rows share nothing but the open end date.
 */
#include "reports/skemab1/skema_b1_edition.h"

namespace kv::reports {

namespace {

// Lies before every validFrom here, so a plain from-to comparison would match no date; test for
// this value first.
const TDateTime Open = EncodeDate(1901, 1, 1);

} // namespace

const SkemaB1Edition& SkemaB1Edition2002() {
    // Values go by position in the struct's field order. Two swapped neighbours among the five
    // flags or the texts still compile and only show in print.
    static const SkemaB1Edition edition{"FrmD1001",
                                        EncodeDate(2002, 8, 1),
                                        EncodeDate(2003, 7, 31),
                                        false,
                                        false,
                                        false,
                                        false,
                                        true,
                                        "Udfyldes kun ved ophør",
                                        "(912)",
                                        "(913)",
                                        "SE_nr:",
                                        "SE_nr (1):",
                                        "SE_nr (1)",
                                        "(164)",
                                        "1 august 2002 til 31. juli 2003",
                                        "1. August 2002 til 31.juli 2003",
                                        "XXXX"};
    return edition;
}

// The end is open although the printed period stops at 31 July 2004, so from 1 August 2004 this
// range overlaps the next edition's, and the date alone does not choose between them.
const SkemaB1Edition& SkemaB1Edition2003() {
    static const SkemaB1Edition edition{"FrmD1002",
                                        EncodeDate(2003, 8, 1),
                                        Open,
                                        true,
                                        true,
                                        true,
                                        false,
                                        true,
                                        "Denne rubrik udfyldes kun ved ophør",
                                        "(917)",
                                        "(918)",
                                        "SE_nr:",
                                        "SE_nr (1):",
                                        "SE_nr (1)",
                                        "(165)",
                                        "1 august 2003 til 31. juli 2004",
                                        "1. August 2003 til 31.juli 2004",
                                        ""};
    return edition;
}

const SkemaB1Edition& SkemaB1Edition2004() {
    // With cessationBox false the three cessation texts are empty, but they must keep their
    // places: without them "CVR_nr:" would land in cessationTitle.
    static const SkemaB1Edition edition{"FrmD1005",
                                        EncodeDate(2004, 8, 1),
                                        Open,
                                        true,
                                        true,
                                        true,
                                        true,
                                        false,
                                        "",
                                        "",
                                        "",
                                        "CVR_nr:",
                                        "CVR_nr (1):",
                                        "CVR-nr (1)",
                                        "(165)",
                                        "1 august 2004 til 31. juli 2005",
                                        "1. August 2004 til 31.juli 2005",
                                        ""};
    return edition;
}

} // namespace kv::reports
