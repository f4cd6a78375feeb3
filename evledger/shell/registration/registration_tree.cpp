// The registration page's fixed trees.
#include "evledger/shell/registration/registration_tree.h"

#include <QKeyEvent>
#include <QTreeWidget>

namespace kv {

namespace {

// Holds two constant node tables, turns them into Qt tree items, and folds and looks up those
// items. A node's place in its table is its identity: the build functions store that index in the
// item, NodeIndex reads it back, and NodeItem goes from index to item. The area table names each
// parent by index while the text table gives a nesting level, so each has its own build loop. Both
// loops make one pass from the top, so a parent must stand before its children. Inserting or
// moving an area row shifts later indexes, and the Parent values must follow.
const std::array<TAreaNode, AreaNodeCount> kAreas = {{
    {-1, "Grundoplysninger", "Grundoplysninger", 0, "TfrmGrundoplysninger", "TdmGrundoplysninger", "", "",
     false}, // 0
    {-1, "Datagrundlag og regnskabspraksis", "Datagrundlag og regnskabspraksis", 2, "TfrmDatagrundlag",
     "TdmDatagrundlagRegnskabspraksis", "", "", true}, // 1
    {-1, "Areal og produktion", "Areal og produktion", 1, "TfrmArealOgProduktion", "TdmArealOgProduktion", "",
     "", false},                                                                                          // 2
    {-1, "Tekniske anlæg", "Tekniske anlæg", 3, "TfrmTekniskeAnlaeg", "TdmTekniskeAnlaeg", "", "", true}, // 3
    {-1, "Næringsstoffer", "", -1, "", "", "", "", false},                                                // 4
    {4, "Bedriftsbalance", "", -1, "", "", "", "", false},                                                // 5
    {5, "Besætning", "Besætning", 4, "TfrmRegistreringBesaetning", "TdmBesaetning", "", "", false},       // 6
    {5, "Køb", "", -1, "", "", "", "", false},                                                            // 7
    {7, "Dyr", "Køb af dyr", 5, "TfrmRegistreringDetailSum", "TdmKoebAfDyr", "cdsKoebAfDyrDetail",
     "cdsKoebAfDyrSum", false}, // 8
    {7, "Foder og halm", "Køb og beholdning af foder og halm", 6, "TfrmRegistreringDetailSum",
     "TdmKoebBeholdningFoderHalm", "cdsKoebBeholdningFoderHalmDetail", "cdsKoebBeholdningFoderHalmSum",
     false}, // 9
    {7, "Grovfoder", "Køb og beholdning af grovfoder", 7, "TfrmRegistreringDetailSum", "TdmKoebAfGrovfoder",
     "cdsKoebAfGrovfoderDetail", "cdsKoebAfGrovfoderSum", false}, // 10
    {7, "Handelsgødning", "Køb og beholdning af handelsgødning", 8, "TfrmRegistreringDetailSum",
     "TdmKoebBeholdningHandelsGoedning", "cdsKoebBeholdningHandelsGoedningDetail",
     "cdsKoebBeholdningHandelsGoedningSum", false}, // 11
    {7, "Organisk gødning", "Køb af organisk gødning", 9, "TfrmRegistreringDetailSum",
     "TdmKoebOrganiskGoedning", "cdsKoebBeholdningOrganiskGoedningDetail",
     "cdsKoebBeholdningOrganiskGoedningSum", false}, // 12
    {7, "Udsæd", "Køb og beholdning af udsæd", 10, "TfrmRegistreringDetailSum", "TdmKoebBeholdningUdSaed",
     "cdsKoebBeholdningUdsaedDetail", "cdsKoebBeholdningUdsaedSum", false}, // 13
    {7, "Ammoniak til halm", "Ammoniak til halm", 11, "TfrmAmmoniakTilHalm", "TdmAmmoniakTilHalm", "", "",
     false}, // 14
    {7, "Kvælstoffiksering", "Kvælstoffiksering", 12, "TfrmRegistreringKoebKvaelstoffiksering",
     "TdmKoebKvaelstoffiksering", "", "", false}, // 15
    {7, "Deposition og vanding", "Deposition og vanding", 13, "TfrmRegistreringDepositionVanding",
     "TdmDepositionVanding", "", "", false},    // 16
    {5, "Salg", "", -1, "", "", "", "", false}, // 17
    {17, "Afgrøder", "Salg og beholdning af afgrøder", 15, "TfrmRegistreringDetailSum",
     "TdmSalgBeholdningAfgroeder", "cdsSalgBeholdningAfgroederDetail", "cdsSalgBeholdningAfgroederSum",
     false}, // 18
    {17, "Grovfoder", "Salg og beholdning af grovfoder", 16, "TfrmRegistreringDetailSum",
     "TdmSalgBeholdningGrovfoder", "cdsSalgBeholdningGrovfoderDetail", "cdsSalgBeholdningGrovfoderSum",
     false}, // 19
    {17, "Dyr", "Salg af dyr", 17, "TfrmRegistreringDetailSum", "TdmSalgDyr", "cdsSalgDyrDetail",
     "cdsSalgDyrSum", false},                                                                     // 20
    {17, "Mælk", "Salg af mælk", 18, "TfrmRegistreringSalgMaelk", "TdmSalgMaelk", "", "", false}, // 21
    {17, "Æg", "Salg af æg", 19, "TfrmRegistreringSalgAeg", "TdmSalgAeg", "", "", false},         // 22
    {17, "Organisk gødning", "Salg og beholdning af organisk gødning", 20, "TfrmRegistreringDetailSum",
     "TdmSalgBeholdningOrganinskGoedning", "cdsSalgBeholdningOrganiskGoedningDetail",
     "cdsSalgBeholdningOrganiskGoedningSum", false}, // 23
    {5, "Referencetal", "Referencetal næringsstoffer", 30, "TfrmRegistreringReferencetal", "TdmReferencetal",
     "", "", false},                                             // 24
    {4, "Stald- og markbalance", "", -1, "", "", "", "", false}, // 25
    {25, "Foder", "Foder opfodret", 21, "TfrmRegistreringDetailSum", "TdmFoderOpfodret",
     "cdsFoderOpfodretDetail", "cdsFoderOpfodretSum", false}, // 26
    {25, "Grovfoder", "Grovfoder opfodret", 22, "TfrmRegistreringDetailSum", "TdmGrovfoderOpfodret",
     "cdsGrovfoderOpfodretDetail", "cdsGrovfoderOpfodretSum", false},                             // 27
    {25, "Strøelse", "Strøelse", 23, "TfrmRegistreringStroeelse", "TdmStroeelse", "", "", false}, // 28
    {25, "Husdyrgødning", "Udbragt husdyrgødning", 24, "TfrmRegistreringDetailSum",
     "TdmUdbragtHusdyrgoedning", "cdsUdbragtHusdyrgoedningDetail", "cdsUdbragtHusdyrgoedningSum",
     false},                                           // 29
    {-1, "Pesticider", "", -1, "", "", "", "", false}, // 30
    {30, "Behandlingsindeks", "Behandlingsindeks", 25, "TfrmRegistreringPesticiderBehandlingsindex",
     "TdmPesticiderBehandlingsindex", "", "", false}, // 31
    {30, "Aktivstof", "Aktivstof", 26, "TfrmRegistreringPesticiderAktivstof", "TdmPesticiderAktivstof", "",
     "", false},                                                                               // 32
    {-1, "Energi", "", -1, "", "", "", "", false},                                             // 33
    {33, "El", "Forbrug af el", 27, "TfrmRegistreringEnergiEl", "TdmEnergiEl", "", "", false}, // 34
    {33, "Olie, brændstof...", "Forbrug af brændstof, fyringsolie, gas mv.", 28,
     "TfrmRegistreringEnergiFossil", "TdmEnergiFossil", "", "", false}, // 35
    {33, "Halm, træ...", "Forbrug af halm, træ mv.", 29, "TfrmRegistreringEnergiHalmTrae",
     "TdmEnergiHalmTrae", "", "", false},        // 36
    {-1, "Vand", "", -1, "", "", "", "", false}, // 37
    {37, "Markvanding", "Markvanding", 31, "TfrmRegistreringVandMarkvanding", "TdmVandMarkvanding", "", "",
     false}, // 38
    {37, "Stald og mark", "Stald og mark", 32, "TfrmRegistreringVandStaldMark", "TdmVandStaldMark", "", "",
     false},                                                                           // 39
    {-1, "Affald", "Affald", 33, "TfrmRegistreringAffald", "TdmAffald", "", "", true}, // 40
    {-1, "Natur- og kulturværdier", "", 34, "TfrmRegistreringTom", "", "", "", false}, // 41
}};

// Level, tree text, header caption, column.
const std::array<TTextNode, TextNodeCount> kTexts = {{
    {0, "Grundoplysninger", "", ""},                                                          // 0
    {1, "Navn og adresse", "Grundoplysninger - navn og adresse", "f_per_bem_gropl_navn_adr"}, // 1
    {1, "Miljøtilsynsmyndighed", "Grundoplysninger - miljøtilsynsmyndigheder",
     "f_per_bem_gropl_miljoetilsmynd"}, // 2
    {1, "Bedriftsbeskrivelse", "Grundoplysninger - bedriftsbeskrivelse",
     "f_per_bem_gropl_bedriftsbeskr"},                                                              // 3
    {1, "Miljøgodkendelser", "Grundoplysninger - miljøgodkendelser", "f_per_bem_gropl_miljoegodk"}, // 4
    {1, "Ressource- og miljøparametre", "Grundoplysninger - ressource- og miljøparametre",
     "f_per_bem_gropl_miljoeparam"},                                                                     // 5
    {1, "Nøgletal", "Grundoplysninger - nøgletal", "f_per_bem_gropl_noegletal"},                         // 6
    {1, "Afslutning", "Grundoplysninger - afslutning", "f_per_bem_gropl_afslutning"},                    // 7
    {0, "Datagrundlag og regnskabspraksis", "", ""},                                                     // 8
    {1, "Indledning", "Datagrundlag - indledning", "f_per_bem_datagl_indledn"},                          // 9
    {1, "Datakilder", "Datagrundlag - datakilder", "f_per_bem_datagl_datakilder"},                       // 10
    {1, "Beholdningsopgørelser", "Datagrundlag - beholdningsopgørelser", "f_per_bem_datagl_beholdnopg"}, // 11
    {1, "Afslutning", "Datagrundlag - afslutning", "f_per_bem_datagl_afslutning"},                       // 12
    {0, "Ekstern erklæring", "Ekstern erklæring", "f_per_bem_ekstern_erklaering"},                       // 13
    {0, "Landmandens redegørelse", "Landmandens redegørelse", "f_per_bem_landmanden_erklaering"},        // 14
    {0, "Areal og produktion", "", ""},                                                                  // 15
    {1, "Indledning", "Areal og produktion - indledning", "f_per_bem_arealprod_indledning"},             // 16
    {1, "Arealer", "Areal og produktion - arealer", "f_per_bem_arealprod_areal_bedr"},                   // 17
    {1, "Afgrøder", "Areal og produktion - afgrøder", "f_per_bem_arealprod_afgroeder"},                  // 18
    {1, "Husdyr", "Areal og produktion - husdyr", "f_per_bem_arealprod_husdyr"},                         // 19
    {1, "Harmonikrav", "Areal og produktion - harmonikrav", "f_per_bem_arealprod_harmonikrav"},          // 20
    {1, "Områdeudpegninger", "Areal og produktion - områdeudpegninger",
     "f_per_bem_arealprod_omr_udpegn"},                                                      // 21
    {1, "Afslutning", "Areal og produktion - afslutning", "f_per_bem_arealprod_afslutning"}, // 22
    {0, "Tekniske anlæg", "", ""},                                                           // 23
    {1, "Indledning", "Tekniske anlæg - indledning", "f_per_bem_teknanl_indledning"},        // 24
    {1, "Opbevaringsanlæg for husdyrgødning", "Tekniske anlæg - opbevaringsanlæg for husdyrgødning",
     "f_per_bem_teknanl_opbv_husdg"},                                                             // 25
    {1, "Spildevandsanlæg", "Tekniske anlæg - spildevandsanlæg", "f_per_bem_teknanl_spildevand"}, // 26
    {1, "Fylde- og vaskepladser", "Tekniske anlæg - fylde- og vaskepladser",
     "f_per_bem_teknanl_fyld_vaskepl"},                                                       // 27
    {1, "Brændstoftanke", "Tekniske anlæg - brændstoftanke", "f_per_bem_teknanl_braendstof"}, // 28
    {1, "Vandindvindingsanlæg", "Tekniske anlæg - vandindvindingsanlæg",
     "f_per_bem_teknanl_vandindvind"},                                                                  // 29
    {1, "Staldanlæg", "Tekniske anlæg - staldanlæg", "f_per_bem_teknanl_staldanlaeg"},                  // 30
    {1, "Afslutning", "Tekniske anlæg - afslutning", "f_per_bem_teknanl_afslutning"},                   // 31
    {0, "Næringsstoffer", "", ""},                                                                      // 32
    {1, "Indledning", "Bedriftsbalance - indledning", "f_per_bem_ns_indledning"},                       // 33
    {1, "Bedrift", "", ""},                                                                             // 34
    {2, "Kvælstofregnskab", "Bedriftsbalance - kvælstofregnskab", "f_per_bem_ns_bedr_n"},               // 35
    {2, "Fosforregnskab", "Bedriftsbalance - fosforregnskab", "f_per_bem_ns_bedr_p"},                   // 36
    {2, "Kaliumregnskab", "Bedriftsbalance - kaliumregnskab", "f_per_bem_ns_bedr_k"},                   // 37
    {2, "Magnesiumregnskab", "Bedriftsbalance - magnesiumregnskab", "f_per_bem_ns_bedr_mg"},            // 38
    {2, "Svovlregnskab", "Bedriftsbalance - svovlregnskab", "f_per_bem_ns_bedr_s"},                     // 39
    {2, "Kobberregnskab", "Bedriftsbalance - kobberregnskab", "f_per_bem_ns_bedr_cu"},                  // 40
    {2, "Zinkregnskab", "Bedriftsbalance - zinkregnskab", "f_per_bem_ns_bedr_zn"},                      // 41
    {2, "Afslutning", "Bedriftsbalance - afslutning", "f_per_bem_ns_bedr_afslutning"},                  // 42
    {1, "Stald og mark", "", ""},                                                                       // 43
    {2, "Indledning", "Stald- og markbalance - indledning", "f_per_bem_ns_staldmark_n_indl"},           // 44
    {2, "Kvælstofregnskab", "", ""},                                                                    // 45
    {3, "Zuzi", "Markbalance - kvælstofregnskab", "f_per_bem_ns_mark_n"},                               // 46
    {3, "Stald", "Staldbalance - kvælstofregnskab", "f_per_bem_ns_stald_n"},                            // 47
    {2, "Fosforregnskab", "", ""},                                                                      // 48
    {3, "Zuzi", "Markbalance - fosforregnskab", "f_per_bem_ns_mark_p"},                                 // 49
    {3, "Stald", "Staldbalance - fosforregnskab", "f_per_bem_ns_stald_p"},                              // 50
    {2, "Kaliumregnskab", "", ""},                                                                      // 51
    {3, "Zuzi", "Markbalance - kaliumregnskab", "f_per_bem_ns_mark_k"},                                 // 52
    {3, "Stald", "Staldbalance - kaliumregnskab", "f_per_bem_ns_stald_k"},                              // 53
    {2, "Magnesiumregnskab", "", ""},                                                                   // 54
    {3, "Zuzi", "Markbalance - magnesiumregnskab", "f_per_bem_ns_mark_mg"},                             // 55
    {3, "Stald", "Staldbalance - magnesiumregnskab", "f_per_bem_ns_stald_mg"},                          // 56
    {2, "Svovlregnskab", "", ""},                                                                       // 57
    {3, "Zuzi", "Markbalance - svovlregnskab", "f_per_bem_ns_mark_s"},                                  // 58
    {3, "Stald", "Staldbalance - svovlregnskab", "f_per_bem_ns_stald_s"},                               // 59
    {2, "Kobberregnskab", "", ""},                                                                      // 60
    {3, "Zuzi", "Markbalance - kobberregnskab", "f_per_bem_ns_mark_cu"},                                // 61
    {3, "Stald", "Staldbalance - kobberregnskab", "f_per_bem_ns_stald_cu"},                             // 62
    {2, "Zinkregnskab", "", ""},                                                                        // 63
    {3, "Zuzi", "Markbalance - zinkregnskab", "f_per_bem_ns_mark_zn"},                                  // 64
    {3, "Stald", "Staldbalance - zinkregnskab", "f_per_bem_ns_stald_zn"},                               // 65
    {2, "Afslutning", "Stald- og markbalance - afslutning", "f_per_bem_ns_staldmark_afslutn"},          // 66
    {0, "Pesticider", "", ""},                                                                          // 67
    {1, "Indledning", "Pesticider - indledning", "f_per_bem_pest_indledning"},                          // 68
    {1, "Anvendte sprøjtemidler", "Pesticider - anvendte sprøjtemidler", "f_per_bem_pest_sprojtemidl"}, // 69
    {1, "Forbrug", "", ""},                                                                             // 70
    {2, "Aktivstof", "Pesticider - aktivstof", "f_per_bem_pest_forb_aktivstof"},                        // 71
    {2, "Behandlingsindex", "Pesticider - behandlingsindex", "f_per_bem_pest_forb_behindex"},           // 72
    {1, "Behandlingsindex fordelt på skadevoldere", "Pesticider - behandlingsindex fordelt på skadevoldere",
     "f_per_bem_pest_behindex"},                                                                        // 73
    {1, "Afslutning", "Pesticider - afslutning", "f_per_bem_pest_afslutning"},                          // 74
    {0, "Energi", "", ""},                                                                              // 75
    {1, "Indledning", "Energi - indledning", "f_per_bem_energi_indledning"},                            // 76
    {1, "Forbrug", "", ""},                                                                             // 77
    {2, "Bedrift", "Energi - forbrug på bedrift", "f_per_bem_energi_forbrug_bedr"},                     // 78
    {2, "Stald", "Energi - forbrug i stald", "f_per_bem_energi_forbrug_stald"},                         // 79
    {2, "Zuzi", "Energi - forbrug i mark", "f_per_bem_energi_forbrug_mark"},                            // 80
    {1, "Afslutning", "Energi - afslutning", "f_per_bem_energi_afslutning"},                            // 81
    {0, "Vand", "", ""},                                                                                // 82
    {1, "Indledning", "Vand - indledning", "f_per_bem_vand_indledning"},                                // 83
    {1, "Vandforbrug til markvanding", "Vand - vandforbrug til markvanding", "f_per_bem_vand_vanding"}, // 84
    {1, "Øvrigt vandforbrug", "Vand - øvrigt vandforbrug", "f_per_bem_vand_forbrug"},                   // 85
    {1, "Afslutning", "Vand - afslutning", "f_per_bem_vand_afslutning"},                                // 86
    {0, "Affald", "", ""},                                                                              // 87
    {1, "Indledning", "Affald - indledning", "f_per_bem_affald_indledning"},                            // 88
    {1, "Opbevaring og bortskaffelse", "Affald - opbevaring og bortskaffelse",
     "f_per_bem_affald_afslutning"},                 // 89
    {0, "Arbejdsmiljø", "", ""},                     // 90
    {1, "Indledning", "", ""},                       // 91
    {1, "Ulykker", "", ""},                          // 92
    {1, "Støv og skadelige gasser", "", ""},         // 93
    {1, "Bekæmpelses- og rengøringsmidler", "", ""}, // 94
    {1, "Løft og arbejdsstillinger", "", ""},        // 95
    {1, "Støj", "", ""},                             // 96
    {1, "Arbejdspladsbrugsanvisninger", "", ""},     // 97
    {1, "Arbejdspladsvurderinger", "", ""},          // 98
    {1, "Afslutning", "", ""},                       // 99
    {0, "Natur- og kulturværdier", "", ""},          // 100
    {1, "Indledning", "", ""},                       // 101
    {1, "Natur- og kulturværdier", "", ""},          // 102
}};

// Stores the table index in column 0 under Qt::UserRole, which is not displayed, so the node is
// known without its text. Texts repeat: "Grovfoder" stands at rows 10, 19 and 27, and the number
// is what tells those items apart. NodeIndex has to read the same column and role.
void Number(QTreeWidgetItem* item, int index) {
    item->setData(0, Qt::UserRole, index);
}

} // namespace

// The table has static lifetime, so a caller may keep the reference or a pointer to a row.
// PageKind is not the row number: row 18 has page kind 15 and row 24 has page kind 30. Code that
// starts from a tree item has to go through the row to get the kind.
const std::array<TAreaNode, AreaNodeCount>& AreaNodes() {
    // Several areas share the form class TfrmRegistreringDetailSum, so the class does not identify
    // an area; those rows differ in module and in their two dataset names. An empty caption does
    // not prove a group either: row 41 has page kind 34 and a form, but no caption.
    return kAreas;
}
// Levels run from 0 to 3, and a row belongs under the nearest earlier row that is one level higher
// up. Level says nothing about whether a topic holds text: row 13 is top-level and has a column,
// while row 34 is a level 1 group without one.
const std::array<TTextNode, TextNodeCount>& TextNodes() {
    return kTexts;
}

// Decides by the column name alone. Row 1 has a column and gives true; row 0 is a heading and
// gives false, and so do rows 90 to 102, which have no columns. NodeIndex gives -1 when there is
// no item, and that value can be passed straight in.
bool TextNodeShowsEdit(int node) {
    // The range tests come first because && stops at the first false, so -1 or 103 never reaches
    // the table. The star reads the first character of the name, which is the terminating zero for
    // an empty one. Column must therefore point at a string, if only an empty one, and not be
    // null.
    return node >= 0 && node < TextNodeCount && *kTexts[static_cast<std::size_t>(node)].Column;
}

// Builds the tree in one pass over the table, using the Parent index of each row. Row 8, for
// example, is placed under item 7, which already hangs under 5, which hangs under 4. Siblings
// appear in table order because each new item is appended to its parent.
void BuildAreaTree(QTreeWidget& tree) {
    // Clearing deletes the items of an earlier build, so a repeated call does not double the
    // nodes. Item pointers kept from before the call are invalid afterwards; keep the node index
    // instead and fetch the item again with NodeItem.
    tree.clear();
    // Maps a row index to the item made for it, so that later rows can find their parent. The
    // pointers are borrowed: the tree owns the top-level items and each parent item owns its
    // children, so nothing is freed here.
    std::array<QTreeWidgetItem*, AreaNodeCount> items{};
    for (int i = 0; i < AreaNodeCount; ++i) {
        const TAreaNode& n = kAreas[static_cast<std::size_t>(i)];
        // The constructor that takes a tree or an item also attaches the new item there, so no
        // separate add call follows. A Parent pointing at the same or a later row would still be
        // null in the array, and the item would end up outside the tree.
        QTreeWidgetItem* item = n.Parent < 0 ? new QTreeWidgetItem(&tree)
                                             : new QTreeWidgetItem(items[static_cast<std::size_t>(n.Parent)]);
        // The table texts hold Danish letters as UTF-8 bytes, so they are decoded explicitly.
        // Reading them as Latin-1 would turn each such letter into two characters.
        item->setText(0, QString::fromUtf8(n.Text));
        Number(item, i);
        items[static_cast<std::size_t>(i)] = item;
    }
}

// Builds the tree from levels instead of parent indexes, remembering the latest item of each
// level. Row 45 is level 2 and goes under row 43, the latest level 1 item; rows 46 and 47 are
// level 3 and go under 45. Row 48 is level 2 again, so it also goes under 43 and becomes the
// parent of 49 and 50.
void BuildTextTree(QTreeWidget& tree) {
    tree.clear();
    // One slot for each level from 0 to 3. A table row with level 4 would write past the end, so a
    // deeper tree needs a larger array here.
    std::array<QTreeWidgetItem*, 4> last{};
    for (int i = 0; i < TextNodeCount; ++i) {
        const TTextNode& n = kTexts[static_cast<std::size_t>(i)];
        // The parent is the latest item one level up, which is right as long as a row is at most
        // one level deeper than the row before it. A level 2 row directly after a level 0 row
        // would pick up the level 1 item of an earlier section, or null if there was none yet.
        QTreeWidgetItem* item = n.Level == 0
                                    ? new QTreeWidgetItem(&tree)
                                    : new QTreeWidgetItem(last[static_cast<std::size_t>(n.Level - 1)]);
        item->setText(0, QString::fromUtf8(n.Text));
        Number(item, i);
        // Slots of deeper levels are left as they are when a new section begins. They are stale
        // until a row of that level overwrites them, which the table order ensures before they are
        // used as parents.
        last[static_cast<std::size_t>(n.Level)] = item;
    }
}

namespace {

// Sets the state of the item and then of its whole subtree by recursion, going as deep as the tree
// does. Folding therefore closes the inner groups too: opening the line again by hand shows its
// direct children, with the groups among them still closed.
void SetExpandedDeep(QTreeWidgetItem* item, bool expanded) {
    // currentItem is null when the tree has no current item, for instance when it is empty. The
    // line commands pass it on unchecked and rely on this test to do nothing then.
    if (!item) {
        return;
    }
    item->setExpanded(expanded);
    for (int i = 0; i < item->childCount(); ++i) {
        SetExpandedDeep(item->child(i), expanded);
    }
}

} // namespace

// Works from the current item, which is the one with keyboard focus and need not be the same as
// the selection. Nodes outside its subtree keep their state.
void UnfoldLine(QTreeWidget& tree) {
    SetExpandedDeep(tree.currentItem(), true);
}
void UnfoldAll(QTreeWidget& tree) {
    tree.expandAll();
}
// The current item stays current, since it is the top of the part being folded and remains
// visible.
void FoldLine(QTreeWidget& tree) {
    SetExpandedDeep(tree.currentItem(), false);
}
// Closes every level, not just the top one, so a group opened afterwards shows its inner groups
// closed. After this only the top-level nodes are visible.
void FoldAll(QTreeWidget& tree) {
    tree.collapseAll();
}

// Maps a key press to one of the four fold commands. The result tells the caller whether the key
// was used, so that on false it can hand the event on to the tree's normal handling. The event
// itself is constant here and is neither accepted nor ignored.
bool HandleFoldKey(QTreeWidget& tree, const QKeyEvent& key) {
    // Qt reports the same key code for the main keyboard and the keypad and sets this modifier for
    // the latter, so it is the way to tell the two plus keys and the two slash keys apart.
    const bool keypad = key.modifiers() & Qt::KeypadModifier;
    // Tests just the keypad flag, so plus also works on a layout where it is typed with Shift.
    // Plus on the keypad matches no branch and is returned as unused.
    if (key.key() == Qt::Key_Plus && !keypad) {
        UnfoldLine(tree);
    } else if (key.key() == Qt::Key_Slash && keypad) {
        FoldLine(tree);
    } else if (key.key() == Qt::Key_F9 && key.modifiers() == Qt::ShiftModifier) {
        // The F9 branches compare the whole modifier set, not a single flag. Ctrl+Shift+F9 and
        // plain F9 equal neither value and fall through to false.
        UnfoldAll(tree);
    } else if (key.key() == Qt::Key_F9 && key.modifiers() == Qt::ControlModifier) {
        FoldAll(tree);
    } else {
        return false;
    }
    // Also reached when a line command found no current item and changed nothing. The key still
    // counts as used.
    return true;
}

// Reads back what Number stored. Meant for items made by the two build functions: an item without
// a stored number gives an invalid QVariant, which toInt turns into 0, the index of the first
// node.
int NodeIndex(const QTreeWidgetItem* item) {
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

// Finds the item by walking the tree and comparing stored numbers, so it needs no table of
// pointers that a rebuild would have to refresh. The cost is a linear search, at most 103 items in
// the larger tree.
QTreeWidgetItem* NodeItem(QTreeWidget& tree, int index) {
    // The iterator goes through parents before their children and enters folded groups as well, so
    // a node is found whether or not it is visible. Both tables are in that same order, so index 7
    // is met as the eighth item.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if (NodeIndex(*it) == index) {
            return *it;
        }
    }
    // Reached for -1 and for an index past the last node, since the stored numbers start at 0 and
    // end with the table. It is also the answer for a tree that has not been filled.
    return nullptr;
}

} // namespace kv
