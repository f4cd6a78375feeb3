// Test fixture: the field and norm databases of the buffer tests for property "1234", a key-figure
// engine behind the buffer set, and writers of the rows the key-figure cases need.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "datalayer/bufferregistry/norm_buffer_fixture.h"
#include "datalayer/general/norm_reference.h"
#include "datalayer/normbuffers/db_treat.h"
#include "datalayer/normbuffers/norm_file_sets.h"
#include "datalayer/normbuffers/norm_files.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "fieldplan/keyfigures/key_figure_engine.h"

namespace kv::test {

// Builds the rows a key-figure case reads and runs an engine on them. Each writer starts from
// NullRec and fills in only some columns, so the rest stay null, and hands the row to PutMark for
// the field tables or PutNorm for the norm tables. A case puts its norm rows first and then calls
// CreateAtE, which turns them into norm files and leaves the buffers open at level E. SetUp hooks
// the engine to NormEnv before any buffers exist, and TearDown undoes the steps in reverse.
class KeyFigureDataTest : public NormBufferTest {
protected:
    void SetUp() override {
        NormBufferTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested here.
        // The engine then stays null, which TearDown copes with because resetting a null pointer
        // does nothing.
        if (IsSkipped())
            return;
        NormEnv().UserLevel = 'E';
        // One source for each level in the order L, V, E: CreateAtE writes the open norms of L for
        // QV and of V for ABC03, and the field rows below carry property 1234.
        SetKilde("QV", "ABC03", "1234");
        engine = std::make_unique<TKeyFigureEngine>();
        engine->ConnectToBuffers();
        // The hook holds this fixture's address and appends to log, so the engine must not outlive
        // the fixture.
        engine->LogMsg = [this](const std::string& name, const std::string& text) {
            log.emplace_back(name, text);
        };
    }
    void TearDown() override {
        // The buffers go while the engine still lives, because the hooks it placed in NormEnv
        // point at it until its destructor puts the earlier ones back.
        FreeDBBuffers();
        // Reset here and not left to the member destructors: log is declared after engine and
        // would be destroyed first, leaving the log hook with a dead vector.
        engine.reset();
        NormBufferTest::TearDown();
    }

    // The norm files the buffers read at level E, written from the norm rows put so far, then the
    // buffers at level E.
    void CreateAtE() {
        // The set row belongs to the same source as level V: ABC and 3 here, ABC03 in SetKilde and
        // in the second WriteOpenNorms call.
        auto set = NullRec<fr::TRec_M_NORMSAET>(M_NORMSAET);
        PutFieldText(set.NST_VEJLEDER, "ABC");
        set.NST_VEJL_NR = 3;
        set.NST_LOKALT_NR = 7;
        PutNorm(M_NORMSAET, set);
        // The files are made from the top level down, each from buffers created at its own level,
        // so the buffers are freed before every change of level. Norm rows put after this call are
        // not in the files.
        SetNiveau('L');
        CreateDBBuffers();
        WriteOpenNorms('L', "QV");
        // The closed norms are written once, at level L; the V round below adds only open norms.
        TTableBinWriter().Write(ClosedNormSet(), 'L', ClosedNormBinFileName());
        FreeDBBuffers();
        SetNiveau('V');
        CreateDBBuffers();
        WriteOpenNorms('V', "ABC03");
        FreeDBBuffers();
        Create('E');
    }

    // nedlagt has no default here, unlike in PutField; pass MissingInt for a sub-field without a
    // closing year, as PutPlot does.
    void PutSubField(int32_t id, int32_t field, int32_t no, int32_t oprettet, int32_t nedlagt) {
        auto r = NullRec<fr::TRec_M_DELMARK>(M_DELMARK);
        r.DMK_ID = id;
        r.DMK_MARK_ID = field;
        r.DMK_DELMARKNR = no;
        r.DMK_OPRETTET = oprettet;
        r.DMK_NEDLAGT = nedlagt;
        PutFieldText(r.DMK_EJENDOM_ID, "1234");
        PutMark(M_DELMARK, r);
    }
    void PutField(int32_t id, int32_t no, int32_t oprettet = 2000, int32_t nedlagt = MissingInt) {
        auto r = NullRec<fr::TRec_M_MARK>(M_MARK);
        r.MAR_ID = id;
        r.MAR_MARKNR = no;
        r.MAR_OPRETTET = oprettet;
        r.MAR_NEDLAGT = nedlagt;
        PutFieldText(r.MAR_EJENDOM_ID, "1234");
        PutMark(M_MARK, r);
    }
    // Writes the same table as PutStatus, but each builds its own row from nulls: this one leaves
    // the status null and PutStatus leaves MAA_GDNTILLADT null. PutPlot has already put a status
    // row for the field's first year.
    void PutFieldYear(int32_t id, int32_t year, const char* gdnTilladt = "J") {
        auto r = NullRec<fr::TRec_M_MARKAAR>(M_MARKAAR);
        r.MAA_MARK_ID = id;
        r.MAA_HOSTAAR = year;
        PutFieldText(r.MAA_GDNTILLADT, gdnTilladt);
        PutFieldText(r.MAA_EJENDOM_ID, "1234");
        PutMark(M_MARKAAR, r);
    }
    // The two previous-crop columns stay null unless the case gives them.
    void PutSubFieldYear(int32_t id, int32_t year, double area, int32_t forfrugt = MissingInt,
                         int32_t forfrugtTerm = MissingInt) {
        auto r = NullRec<fr::TRec_M_DELMARKAAR>(M_DELMARKAAR);
        r.DMA_DELMARK_ID = id;
        r.DMA_HOSTAAR = year;
        r.DMA_AREAL = area;
        r.DMA_FORFRUGT_ID = forfrugt;
        r.DMA_FORFRUGT_TERMIN = forfrugtTerm;
        PutFieldText(r.DMA_EJENDOM_ID, "1234");
        PutMark(M_DELMARKAAR, r);
    }
    // stdAfgrRef must be a complete norm reference, such as Ref(10101); PutCropWithYield builds it
    // from the norm number instead.
    void PutCrop(int32_t id, int32_t subField, int32_t term, int32_t year,
                 const std::string& stdAfgrRef = "") {
        auto r = NullRec<fr::TRec_M_MARKAFGR>(M_MARKAFGR);
        r.MAF_ID = id;
        r.MAF_DELMARK_ID = subField;
        r.MAF_TERMIN = term;
        r.MAF_HOSTAAR = year;
        PutFieldText(r.MAF_STDAFGRREF, stdAfgrRef);
        PutFieldText(r.MAF_EJENDOM_ID, "1234");
        PutMark(M_MARKAFGR, r);
    }
    // The default validity starts in 2000, so a case with earlier harvest years has to pass its
    // own from, as PutLoadBasics does with 1990.
    void PutStdCrop(int32_t normNr, const std::string& name, TDateRec from = D(2000, 1, 1),
                    TDateRec to = D(2099, 12, 31)) {
        auto r = NullRec<fr::TRec_M_STDAFGR>(M_STDAFGR);
        // Version 0, level L and source QV are the same parts that Ref uses, so Ref(normNr) points
        // at this row. Change them together.
        OpenHead(r, normNr, 0, 'L', "QV", from, to);
        PutFieldText(r.SAF_SOGETEKST, name);
        PutFieldText(r.SAF_NAVN, name);
        PutNorm(M_STDAFGR, r);
    }
    void PutUnit(int32_t id, int32_t base, double factor, const std::string& name = "") {
        auto r = NullRec<fr::TRec_M_ENHEDER>(M_ENHEDER);
        PutFieldText(r.ENH_BETEGNELSE, name);
        r.ENH_ID = id;
        r.ENH_BASISENHED_ID = base;
        r.ENH_FAKTOR = factor;
        PutNorm(M_ENHEDER, r);
    }

    // A treatment of the crop in harvest year year with one package (id + 1000) of the type and
    // one consumption (id + 2000) of reference ref and spec.
    void PutTreatment(int32_t id, int32_t crop, int32_t year, TDateRec date, double area, int32_t type,
                      const std::string& ref, int32_t spec, double maengde = MissingFloat) {
        // The three rows are chained by id: treatment 5 gets package 1005, whose MFP_BEHANDLING_ID
        // is 5, and consumption 2005, whose MFB_FORBRUGSPAKKE_ID is 1005. Distinct treatment ids
        // therefore give distinct ids in all three tables.
        auto bhd = NullRec<fr::TRec_M_BEHANDLING>(M_BEHANDLING);
        bhd.BHD_ID = id;
        bhd.BHD_MARKAFGR_ID = crop;
        bhd.BHD_HOSTAAR = year;
        bhd.BHD_DATO = date;
        bhd.BHD_AREAL = area;
        PutFieldText(bhd.BHD_EJENDOM_ID, "1234");
        PutMark(M_BEHANDLING, bhd);
        auto mfp = NullRec<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE);
        mfp.MFP_ID = id + 1000;
        mfp.MFP_BEHANDLING_ID = id;
        mfp.MFP_HOSTAAR = year;
        mfp.MFP_FORBRUGSTYPENR = type;
        PutFieldText(mfp.MFP_EJENDOM_ID, "1234");
        PutMark(M_MARKFORBRUGSPAKKE, mfp);
        auto mfb = NullRec<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG);
        mfb.MFB_ID = id + 2000;
        mfb.MFB_FORBRUGSPAKKE_ID = id + 1000;
        mfb.MFB_HOSTAAR = year;
        // Each package gets a single consumption, so its running number is fixed at 1.
        mfb.MFB_LOBENR = 1;
        mfb.MFB_MAENGDE = maengde;
        PutFieldText(mfb.MFB_FORBRUGSTYPEREF, ref);
        mfb.MFB_FORBRUGSSPEC = spec;
        PutFieldText(mfb.MFB_EJENDOM_ID, "1234");
        PutMark(M_MARKFORBRUG, mfb);
    }
    // normTid goes with ref to identify the version of the standard crop, so it should be the from
    // date that crop was put with: 1 January 2000 for the default of PutStdCrop, 1990 for
    // PutPldCrop.
    void PutYieldLine(const std::string& ref, TDateRec normTid, int32_t spec, const char* produkt,
                      double maengde = MissingFloat) {
        auto r = NullRec<fr::TRec_M_STDUDBLINIE>(M_STDUDBLINIE);
        PutFieldText(r.SUL_STDAFGRREF, ref);
        r.SUL_STDAFGRTID = normTid;
        r.SUL_UDBTYPENR = spec;
        PutFieldText(r.SUL_PRODUKTTYPE, produkt);
        r.SUL_MAENGDE = maengde;
        PutNorm(M_STDUDBLINIE, r);
    }
    void PutStatus(int32_t field, int32_t year, int32_t status) {
        auto r = NullRec<fr::TRec_M_MARKAAR>(M_MARKAAR);
        r.MAA_MARK_ID = field;
        r.MAA_HOSTAAR = year;
        r.MAA_STATUS = status;
        PutFieldText(r.MAA_EJENDOM_ID, "1234");
        PutMark(M_MARKAAR, r);
    }
    // The default year 1990 matches the start used by PutLoadBasics, so the soil is dated no later
    // than plots that begin in 1990 or after.
    void PutSoil(int32_t field, int32_t jordlag, int32_t jb, int32_t year = 1990) {
        auto r = NullRec<fr::TRec_M_BONITET>(M_BONITET);
        r.BON_MARK_ID = field;
        r.BON_JORDLAG = jordlag;
        r.BON_HOSTAAR = year;
        r.BON_JB_NUMMER = jb;
        PutFieldText(r.BON_EJENDOM_ID, "1234");
        PutMark(M_BONITET, r);
    }
    // A manure event withdrawing the nutrients from store 1; extra is GHN_EXTRADATA.
    fr::TRec_M_HUSDYRGDNHAEND Event(int32_t id, int32_t year, int32_t type, TDateRec from, TDateRec to,
                                    const std::string& extra = "") {
        // The row is returned without being put, so the caller can set amounts first and then pass
        // it to PutEvent. Amounts it doesn't set stay null.
        auto r = NullRec<fr::TRec_M_HUSDYRGDNHAEND>(M_HUSDYRGDNHAEND);
        r.GHN_ID = id;
        r.GHN_AAR = year;
        r.GHN_HAENDTYPE = type;
        r.GHN_STARTDATO = from;
        r.GHN_SLUTDATO = to;
        r.GHN_GDNLAGER_ID = 1;
        PutFieldText(r.GHN_EXTRADATA, extra);
        PutFieldText(r.GHN_EJENDOM_ID, "1234");
        return r;
    }
    void PutEvent(const fr::TRec_M_HUSDYRGDNHAEND& r) { PutMark(M_HUSDYRGDNHAEND, r); }
    // Event id of 1 April of year: 30 units with 100 N, 40 of it NH4, 20 organic N in the first
    // year and 6 immobilised, withdrawn from the store.
    void PutManureWithdrawal(int32_t id, int32_t year) {
        auto e = Event(id, year, 0, D(year, 4, 1), D(year, 4, 1));
        // Amounts leaving the store are negative. Of the 100 N, 40 is NH4, which leaves 60 in
        // other forms; the 20 and the 6 below are parts given separately and are not added to the
        // 100.
        e.GHN_N = -100;
        e.GHN_NH4_N = -40;
        e.GHN_MAENGDE = -30;
        e.GHN_ORGN1 = -20;
        e.GHN_IMMOB = -6;
        PutEvent(e);
    }

    void PutPropertyInfo(int32_t gyldigFra, int32_t kommune) {
        auto r = NullRec<fr::TRec_M_EJENDOMINFO>(M_EJENDOMINFO);
        r.EIF_GYLDIGFRA = gyldigFra;
        r.EIF_KOMMUNENR = kommune;
        PutFieldText(r.EIF_EJENDOM_ID, "1234");
        PutMark(M_EJENDOMINFO, r);
    }
    // The number must equal the one given to PutPropertyInfo, since that is what leads from the
    // property to the grid element.
    void PutKommune(int32_t kommune, const std::string& tekst, int32_t grid) {
        auto r = NullRec<fr::TRec_M_STDKOMMUNE>(M_STDKOMMUNE);
        r.SKM_KOMMUNENR = kommune;
        PutFieldText(r.SKM_KOMMUNETEKST, tekst);
        r.SKM_GRIDELEMENT = grid;
        PutNorm(M_STDKOMMUNE, r);
    }
    // What every fertiliser-need load needs: municipality 791 in grid 14 from 1990 and the
    // national spring-barley crop 10101.
    void PutLoadBasics() {
        PutPropertyInfo(1990, 791);
        PutKommune(791, "Viborg", 14);
        // Starts in 1990 like the property row above; the default of 2000 would leave the years
        // between without a valid crop.
        PutStdCrop(10101, "Vårbyg", D(1990, 1, 1));
    }
    // Field n (from first) with a field year of first and sub-field 10n with year rows from first
    // to last, four soil layers of jb.
    void PutPlot(int32_t n, int32_t first, int32_t last, double area, int32_t jb = 4) {
        // PutPlot(3, 1995, 1997, 10) gives field 3, sub-field 30 with year rows for 1995, 1996 and
        // 1997 of area 10, and soil layers 1 to 4 of type 4.
        PutField(n, n, first);
        PutStatus(n, first, 1);
        PutSubField(n * 10, n, 1, first, MissingInt);
        // Both ends are included, and a last before first writes no year rows. The field itself
        // got a year row for first only, so a case needing later field years must add them.
        for (int32_t y = first; y <= last; ++y)
            PutSubFieldYear(n * 10, y, area);
        for (int32_t l = 1; l <= 4; ++l)
            PutSoil(n, l, jb);
    }

    // The yield line of harvest type 12 of standard crop ref (50 units of 1 dry matter at 2 % N,
    // 60 % of it organic, 20 % immobilised) from 1990 and the N-treated yield type 11 it counts for.
    void PutHarvestNorms(const std::string& ref) {
        // The line is dated 1 January 1990, so the crop behind ref should start on that date, as
        // 10101 from PutLoadBasics does.
        auto sul = NullRec<fr::TRec_M_STDUDBLINIE>(M_STDUDBLINIE);
        PutFieldText(sul.SUL_STDAFGRREF, ref);
        sul.SUL_STDAFGRTID = D(1990, 1, 1);
        sul.SUL_UDBTYPENR = 12;
        PutFieldText(sul.SUL_PRODUKTTYPE, "J");
        sul.SUL_MAENGDE = 50;
        sul.SUL_TORSTOFPRENHED = 1;
        // The nitrogen content is in percent while the dry matter and the two shares below are
        // fractions: 50 * 1 * 2 / 100 gives 1 N, of which 0.6 is organic.
        sul.SUL_N_INDHOLD = 2;
        sul.SUL_PROD_ORG_N = 0.6;
        sul.SUL_IMMOBILISERET_N = 0.2;
        PutNorm(M_STDUDBLINIE, sul);
        auto udb = NullRec<fr::TRec_M_UDBTYPE>(M_UDBTYPE);
        udb.UDB_NORMNR = 11;
        udb.UDB_NORMTID = D(1990, 1, 1);
        udb.UDB_SLUTTID = D(2099, 12, 31);
        PutFieldText(udb.UDB_BEHANDLING, "N");
        PutNorm(M_UDBTYPE, udb);
    }
    // Standard crop normNr with its PLD crop number and yield unit.
    void PutPldCrop(int32_t normNr, const std::string& name, int32_t pld, int32_t unit) {
        auto r = NullRec<fr::TRec_M_STDAFGR>(M_STDAFGR);
        OpenHead(r, normNr, 0, 'L', "QV", D(1990, 1, 1), D(2099, 12, 31));
        PutFieldText(r.SAF_SOGETEKST, name);
        PutFieldText(r.SAF_NAVN, name);
        r.SAF_PLD_AFGRNR = pld;
        r.SAF_UDBENHED_ID = unit;
        PutNorm(M_STDAFGR, r);
        // The yield line carries the crop's own start date and no amount, so SUL_MAENGDE stays
        // null.
        PutYieldLine(Ref(normNr), D(1990, 1, 1), 1, "J");
    }
    void PutPld(int32_t normNr, double udb, int32_t unit, int32_t group, const std::string& text,
                int32_t nBehov = MissingInt) {
        auto r = NullRec<fr::TRec_M_PLDBEKENDTGORELSE>(M_PLDBEKENDTGORELSE);
        r.BKG_NORMNR = normNr;
        r.BKG_NORMTID = D(1990, 1, 1);
        r.BKG_SLUTTID = D(2099, 12, 31);
        // The factors and the soil group are set to 0 explicitly, since NullRec would leave them
        // null.
        r.BKG_KVOTE_FAKTOR1 = 0;
        r.BKG_KVOTE_FAKTOR2 = 0;
        r.BKG_JBGRUPPE = 0;
        r.BKG_UDB = udb;
        r.BKG_ENHED_ID = unit;
        r.BKG_DOK_GRP_NR = group;
        PutFieldText(r.BKG_DOK_GRP_TEKST, text);
        r.BKG_N_BEHOV = nBehov;
        PutNorm(M_PLDBEKENDTGORELSE, r);
    }
    // The crop is placed in term 1 and refers to Ref(normNr), so a standard crop with that number
    // must be put as well. Without forvUdb the expected yield is null.
    void PutCropWithYield(int32_t id, int32_t subField, int32_t year, int32_t normNr,
                          double forvUdb = MissingFloat) {
        auto r = NullRec<fr::TRec_M_MARKAFGR>(M_MARKAFGR);
        r.MAF_ID = id;
        r.MAF_DELMARK_ID = subField;
        r.MAF_TERMIN = 1;
        r.MAF_HOSTAAR = year;
        r.MAF_FORVUDBGDN = forvUdb;
        PutFieldText(r.MAF_STDAFGRREF, Ref(normNr));
        PutFieldText(r.MAF_EJENDOM_ID, "1234");
        PutMark(M_MARKAFGR, r);
    }
    static std::string Ref(int32_t normNr) { return MakeNormRef(normNr, 0, 'L', "QV"); }

    std::unique_ptr<TKeyFigureEngine> engine;
    // Name and text of each message in the order the engine sent them.
    std::vector<std::pair<std::string, std::string>> log;
};

} // namespace kv::test
