#include <gtest/gtest.h>

#include "evledger/registration/dm_datagrundlag_regnskabspraksis.h"
#include "evledger/reports/qr_ev_datagrundlag.h"
#include "evledger/reports/qr_ev_statements.h"
#include "evledger/reports/reports_fixture_test_support.h"
#include "platform/report/gui_test_application.h"

namespace kv {
namespace {

using namespace report;

class TextSectionsTest : public ReportsFixture {
protected:
    void SetUp() override {
        ReportsFixture::SetUp();
        period = AddPeriod(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31));
        UsePeriod(period);
    }
    void SetText(const std::string& column, const Variant& text) {
        Exec("UPDATE tbl_periode SET " + column + " = :p1 WHERE f_per_id = :p2",
             {text, Variant::Int(period)});
    }
    void AddSource(const std::string& table, const std::string& tag, int textId) {
        Exec("INSERT INTO " + table + " (f_" + tag + "_per_id, f_" + tag + "_tek_id) VALUES (:p1, :p2)",
             {Variant::Int(period), Variant::Int(textId)});
    }
    int period = 0;
};

TEST_F(TextSectionsTest, DataBasisListsTheSourcesAndMovesTheSecondRowDown) {
    for (int id = 1; id <= 6; ++id)
        AddNormText(id, 26, "Kilde " + std::to_string(id) + " æøå");
    AddNormText(7, 31, "Optalt \"på stedet\"");
    for (int id : {1, 2, 3})
        AddSource("tbl_datagrundlag_ns", "dns", id);
    AddSource("tbl_datagrundlag_pesticider", "dpe", 4);
    AddSource("tbl_datagrundlag_vand", "dva", 5);
    AddSource("tbl_beholdningsopgoerelser", "bop", 7);
    SetText("f_per_bem_datagl_indledn", Variant::Text("Indledning på dansk: æøå ÆØÅ"));
    SetText("f_per_bem_datagl_datakilder", Variant::Text("<p>Kilderne er <b>kontrolleret</b></p>"));
    SetText("f_per_bem_datagl_afslutning", Variant::Text("Afslutning < slut & \"citat\""));

    TqrEvDatagrundlagOgRegnskabspraksis section(env());
    const std::string trace = section.Run().Trace();
    for (const char* text : {"Indledning på dansk: æøå ÆØÅ", "Kilderne er kontrolleret", "Kilde 1 æøå",
                             "Kilde 3 æøå", "Kilde 4 æøå", "Kilde 5 æøå", "Optalt \"på stedet\"",
                             "Afslutning < slut & \"citat\"", "Datagrundlag og regnskabspraksis [bold]"})
        EXPECT_NE(trace.find(text), std::string::npos) << text << "\n" << trace;
    EXPECT_EQ(section.memNaeringsstoffer.lines.size(), 3u);
    EXPECT_TRUE(section.memEnergi.lines.empty());
    EXPECT_DOUBLE_EQ(section.lblVand.top, Px(72 + 36));
    EXPECT_DOUBLE_EQ(section.memOevrige.top, Px(88 + 36));
    EXPECT_TRUE(HasBand(section.Run(), "chbBeholdningsopgoerelse"));
    // The lists that were closed are closed again.
    EXPECT_FALSE(app.As<TdmDatagrundlagRegnskabspraksis>(EvSlot::dmDatagrundlagRegnskabspraksis)
                     ->cdsDatagrundlagNs.Active());
}

TEST_F(TextSectionsTest, WithoutSourcesOnlyTheTextsPrint) {
    SetText("f_per_bem_datagl_indledn", Variant::Text("Kun tekst"));
    TqrEvDatagrundlagOgRegnskabspraksis section(env());
    const PreparedReport r = section.Run();
    EXPECT_FALSE(HasBand(r, "chbDatakilder"));
    EXPECT_FALSE(HasBand(r, "chbBeholdningsopgoerelse"));
    for (const char* band :
         {"DetailBand1", "chbBemDatakilder", "chbBemBeholdningsopgoerelse", "chbBemAfslutning"})
        EXPECT_TRUE(HasBand(r, band)) << band; // a comment band prints also when its text is empty
}

TEST_F(TextSectionsTest, AStatementPrintsWithItsSignatureOnlyWhenItHasAText) {
    TqrEvEksternErklaering external(env());
    PreparedReport r = external.Run();
    EXPECT_FALSE(HasBand(r, "DetailBand1"));
    EXPECT_FALSE(HasBand(r, "ChildBand1"));
    ASSERT_EQ(r.pages.size(), 1u); // the page with its header still counts

    SetText("f_per_bem_ekstern_erklaering", Variant::Text("Regnskabet er gennemgået af Ærø Revision."));
    SetText("f_per_bem_landmanden_erklaering", Variant::Text("Jeg står inde for tallene."));
    const std::string trace = external.Run().Trace();
    EXPECT_NE(trace.find("Regnskabet er gennemgået af Ærø Revision."), std::string::npos) << trace;
    EXPECT_NE(trace.find("label lblDato: Dato"), std::string::npos) << trace;
    EXPECT_NE(trace.find("label lblUnderskrift: Underskrift"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Ekstern erklæring [bold]"), std::string::npos) << trace;

    TqrEvLandmandensRedegoerelse farmer(env());
    const std::string farmerTrace = farmer.Run().Trace();
    EXPECT_NE(farmerTrace.find("Jeg står inde for tallene."), std::string::npos) << farmerTrace;
    EXPECT_NE(farmerTrace.find("Landmandens redegørelse [bold]"), std::string::npos) << farmerTrace;
    EXPECT_EQ(farmerTrace.find("Regnskabet er gennemgået"), std::string::npos) << farmerTrace;
}

} // namespace
} // namespace kv
