// Composing a consumption's article number and text.
#include "transfer/common/article_number.h"

#include <cstring>

#include "datalayer/general/fixed_texts.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/text_helpers.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/norm_data.h"
#include "platform/code_page.h"

namespace kv {

// The digit is used as the thousands of a six-character number: level V with part 1 gives 1 * 1000
// + 1, written "001001". The match is case-sensitive, and any other character throws, so an
// article number cannot get a made-up level.
int32_t NiveauKodeNr(char level) {
    switch (level) {
    case 'L':
        return 0;
    case 'V':
        return 1;
    case 'E':
        return 2;
    default:
        throw EKvFatalErr("mxbuftyp: Ukendt niveaukode <" + Cp1252ToUtf8(std::string(1, level)) + ">");
    }
}

std::string IntToZeroPadStr(int32_t value, int32_t width) {
    std::string text = IsMissingInt(value) ? std::string() : std::to_string(value);
    // Must come before the subtraction below: size_t is unsigned, so a text longer than width
    // would wrap round to a huge count of zeros.
    if (static_cast<int32_t>(text.size()) > width)
        throw EKvNonFatalErr("IntToZeroPadStr: 'iVal' kan ikke rummes indenfor 'width' tegn");
    return std::string(static_cast<size_t>(width) - text.size(), '0') + text;
}

// Reads treatment, package and consumption, then builds the number by consumption type and the
// text last. An unknown type therefore throws before any name is looked up.
std::string LavVareNr(TKeyFigureEngine& engine, int32_t treatmentIndex, int32_t packageIndex, int32_t hostAar,
                      int32_t consumptionIndex) {
    fr::TRec_M_BEHANDLING bhd;
    RequiredBufferOf<TDBBBehandling>(M_BEHANDLING, "LavVareNr").Get(treatmentIndex, hostAar, &bhd);
    fr::TRec_M_MARKFORBRUGSPAKKE mfp;
    RequiredBufferOf<TDBBMarkForbrugsPakke>(M_MARKFORBRUGSPAKKE, "LavVareNr")
        .Get(packageIndex, hostAar, &mfp);
    fr::TRec_M_MARKFORBRUG mfb;
    RequiredBufferOf<TDBBMarkForbrug>(M_MARKFORBRUG, "LavVareNr").Get(consumptionIndex, hostAar, &mfb);
    const int32_t g = mfp.MFP_FORBRUGSTYPENR;
    const std::string ref = FieldText(mfb.MFB_FORBRUGSTYPEREF);
    const bool machine = InForbrugsTypeMask(MaskArbejdsTyper, g);

    // Zeroed because a failed look-up fills in just the id, type and text.
    fr::TRec_M_BMAKTIV akt{};
    TNormRef norm;
    if (machine) {
        akt.AKT_ID = mfb.MFB_FORBRUGSSPEC;
        int32_t index = 0;
        // Find returns true when there is no such activity. The id is then set again, so that the
        // number still carries the consumption's own id, with type 1 and the not-found text.
        if (RequiredBufferOf<TDBBBMAktiv>(M_BMAKTIV, "LavVareNr").Find(&akt, index)) {
            akt.AKT_ID = mfb.MFB_FORBRUGSSPEC;
            akt.AKT_AKTIVTYPE = 1;
            PutFieldText(akt.AKT_TEKST1, TextFindesIkke());
        }
    } else if (g != 40) {
        // strnlen bounds the view to the field, which may be filled to its last byte without a
        // terminating zero.
        norm = TNormRef(std::string_view(mfb.MFB_FORBRUGSTYPEREF,
                                         strnlen(mfb.MFB_FORBRUGSTYPEREF, sizeof mfb.MFB_FORBRUGSTYPEREF)));
    }

    const auto normNumbers = [&](const char* group) {
        return std::string(group) + IntToZeroPadStr(norm.NormNr, 6) +
               IntToZeroPadStr(NiveauKodeNr(norm.Niveau) * 1000 + norm.PartNr, 6);
    };
    std::string number = "03";
    if (machine)
        number += "98" + IntToZeroPadStr(akt.AKT_AKTIVTYPE, 6) + IntToZeroPadStr(akt.AKT_ID, 6);
    else if (InForbrugsTypeMask(MaskMaskinTyper, g))
        number += normNumbers("96");
    else if (g == 20)
        number += normNumbers("91");
    else if (g == 30)
        number += normNumbers("92");
    else if (g == 40)
        number += "93" + IntToZeroPadStr(1, 6) + IntToZeroPadStr(mfb.MFB_FORBRUGSSPEC, 6);
    else if (g == 50 || g == 60 || g == 70 || g == 80)
        number += normNumbers("94");
    else if (g == 110)
        number += normNumbers("95");
    else if (g == 100)
        number += IntToZeroPadStr(norm.NormNr / 1000, 2) +
                  IntToZeroPadStr((norm.NormNr % 1000) * 1000 + mfb.MFB_FORBRUGSSPEC % 1000, 6) +
                  IntToZeroPadStr(NiveauKodeNr(norm.Niveau) * 1000 + norm.PartNr, 6);
    else
        throw EKvFatalErr("mxbuftyp: TOvfList.LavVareNr - ukendt forbrugsgruppe");

    const bool maskinpakke = IsJa(mfp.MFP_MASKINPAKKE[0]);
    // Looks up the norm's name as of the start of the harvest year; stdAfgrRef is empty except for
    // a yield whose crop was found.
    const auto normName = [&](const std::string& stdAfgrRef) {
        double maengde = MissingFloat;
        return SkafNormData(engine, 100, maengde, maskinpakke, g, HostAarStart(hostAar), mfb.MFB_FORBRUGSSPEC,
                            ref, stdAfgrRef)
            .Navn;
    };
    std::string text;
    if (g == 100) {
        // A yield names its crop first; a crop that cannot be found is named so, never an error.
        std::string cropRef;
        try {
            fr::TRec_M_STDAFGR saf;
            RequiredBufferOf<TDBBStdAfgr>(M_STDAFGR, "LavVareNr").FindNormInherited(ref, bhd.BHD_DATO, &saf);
            text = CutChars(FieldText(saf.SAF_NAVN), 15);
            // Set last, so a failure above leaves it empty and the yield is named without a crop.
            cropRef = ref;
        } catch (const Exception&) {
            text = TextFindesIkke();
        }
        // Outside the try, so errors from this look-up reach the caller. 15 characters of crop,
        // the comma and 14 of yield name make exactly the 30 allowed.
        text += "," + CutChars(normName(cropRef), 14);
    } else if (machine) {
        text = FieldText(akt.AKT_TEKST1);
    } else {
        text = normName({});
    }
    return number + CutChars(text, 30);
}

} // namespace kv
