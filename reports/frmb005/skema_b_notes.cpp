/*
 * Keeps the footnotes in one table and hands out a run of them as plain lines of text.
 * TSkemaB::Notes asks for a range by note number and passes the lines on to a memo in the band
 * being laid out. The number is written in three places that must agree: the number field of the
 * table, the start of the note's own text, and the bracketed references in the form's captions.
 * Renumbering a note means changing all three, and also the ranges that the form asks for.
 */
#include "reports/frmb005/skema_b_notes.h"

namespace kv::reports {

// The form's footnotes by number; a note of two parts prints on two lines.
const std::vector<SkemaBNote>& SkemaBNotes() {
    // Built on the first call and shared by later ones. Neighbouring literals without a comma are
    // joined into one printed line, so a break in the source is not a break on the form: note 5 is
    // two literals but one line, while note 1 is three literals and two lines. A literal that
    // continues another therefore needs its own space at the join. Keep the notes in rising order,
    // because the lines are handed out in table order.
    static const std::vector<SkemaBNote> notes = {
        {1,
         {"1) Ved indkaldelse af gødningsregnskabet vil feltet være fortrykt med oplyning fra den fælles "
          "indberetning (ansøgning om enkeltbetaling)",
          "ellers skal oplysningerne overføres fra Skema A, rubrik a."}},
        {2,
         {"2) Ved opgørelsen fraregnes de arealer, som ikke har en N-norm eller et P-behov, jf. "
          "vejledningens tabel 1 og 2, samt arealer, hvor husdyrgødning ikke kan eller må udbringes.",
          "husdyrgødning ikke kan eller må udbringes."}},
        {3,
         {"3) Ved indkaldelse af gødningsregnskabet vil feltet være fortrykt med oplysning om startlager pr. "
          "01.08.2004 i kg kvælstof, svarende",
          "til slutlager pr. 31.07.2004 fra indsendt gødningsregnskab 2003/2004"}},
        {4, {"4) Til afgrøder, der blev høstet eller afgræsset før 31.12.2005"}},
        {5,
         {"5) Slutlager pr. 31.07.2005 i rubrik ø overføres til rubrik 309. Slutlageret skal indgå som "
          "startlager i planperioden 2005/2006"}},
        {6,
         {"6) Primolageret fastsættes ved, at lageret af forarbejdet husdyrgødning beregnes eller måles pr. "
          "01.08.2004"}},
        {7, {"7) Til afgrøder, der blev høstet eller afgræsset inden 31.12.2004"}},
        {8, {"8) Inkl. bidrag fra egen produktion af husdyrgødning"}},
        {9,
         {"9) Det er kun overførsler af husdyrgødning til forarbejdningsanlæg, der skal fradrages her. "
          "Øvrige overførsler af husdyrgødning skal",
          "fradrages i punkt 2."}},
        {10,
         {"10) Ved afsætning til en ikke registreret virksomhed, skal mængden m.m. være indberettet til "
          "Plantediretktoratet."}},
        {11, {"11) Til afgrøder, der blev høstet eller afgræsset inden 31.12.2005"}},
        {12,
         {"12) Slutlager pr. 31.07.2005 i rubrik æ overføres til rubrik 180. Slutlager skal indgå som "
          "startlager i planperioden 2005/2006."}},
        {13,
         {"13) Ved indkaldelse af gødningsregnskabet vil feltet være fortrykt med oplysning om biomasse "
          "leveret fra biogasanlæg"}},
        {14, {"14)  Mængden skal være summen af rubrik 308 og 181"}},
        {15,
         {"15) Ved indkaldelse af gødningsregnskabet vil feltet være fortrykt med oplysning om startlager "
          "pr. 01.08.2004, svarende til slutlager",
          "pr. 31.07.2004 fra indsendt gødningsregnskab for 2003/2004"}},
        {16,
         {"16) Ved indkaldelse af gødningsregnskabet vil feltet være fortrykt med oplysning om indkøbt "
          "handelsgødning, fratrukket evt.",
          "videresolgt handelsgødning"}},
        {17, {"17) Til afgrøder, der blev høstet eller afgræsset inden 31.12.2005"}},
        {18,
         {"18) Slutlager pr. 31.07.2005 i rubrik w overføres til rubrik 707 og skal indgå som startlager i "
          "planperioden 2005/2006"}},
        {19,
         {"19) Ved indkaldelse af gødningsregnskabet vil feltet være fortrykt med oplysning om indkøbt urea, "
          "fratrukket",
          "evt. videresolgt urea"}},
        {20, {"20) Til afgrøder, der blev høstet eller afgræsset inden 31.12.2005"}},
        {21,
         {"21) Slutlager pr. 31.07.2005 i rubrik z overføres til rubrik 812 og skal indgå som startlager i "
          "planperioden 2005/2006"}},
        {22,
         {"22) Ved indkaldelse af gødningsregnskabet vil feltet være fortrykt med oplysning om indkøbt eller "
          "modtaget anden organisk gødning, fratruk-",
          "ket evt. videresolgt anden organisk gødning."}},
        {23, {"23) Til afgrøder, der blev høstet eller afgræsset inden 31.12.2005"}},
        {24,
         {"24) Slutlager pr 31.07.2005 i rubrik y overføres til rubrik 817. Slutlageret skal indgå som "
          "startlager i planperioden 2005/2006."}},
        {25, {"25) Mængden skal være den samme som mængden angivet i rubrik 804."}},
        {26,
         {"26) Ved indkaldelse af gødningsregnskabet vil feltet være fortrykt med oplysning fra den fælles "
          "indberetning (ansøgning om enkeltbetaling) ellers skal oplysningerne overføres fra skema A, "
          "rubrik o.",
          "ellers skal oplysningerne overføres fra skema A, rubrik o."}},
        {27,
         {"27) Ved tilforpagtning i løbet af planperioden skal summen af kg N i handelsgødning, effektivt kg "
          "N i husdyrgødning og anden organisk",
          "gødning, der er udbragt på det modtagne areal af den tidligere bruger, lægges til virksomhedens "
          "samlede forbrug"}},
        {28,
         {"28) Ved bortforpagtning i løbet af planperioden skal mængden af effektivt kvælstof i "
          "handelsgødning, husdyrgødning og anden organisk",
          "gødning, der er udbragt på arealet før overdragelsestidspunktet, fratrækkes virksomhedens samlede "
          "forbrug"}},
        {29,
         {"29) Virksomheder med et samlet areal under 10 ha er ikke omfattet af efterafgrødereglerne. "
          "Virksomheder , hvor efterafgrødegrundarealet",
          "er mindre end 2 ha, er fritaget for kravet om efterafgrøder."}},
        {30,
         {"30) Såfremt virksomheden har etableret plantedække med vintergrønne afgrøder på virksomhedens "
          "arealer, således at det ikke er muligt at",
          "etablere et fuldt efterafgrødeareal, er der kun krav om etablering af efterafgrøder på de "
          "resterende arealer."}},
        {31,
         {"31) Såfremt der er udbragt 0,8 DE/ha eller derover, skal der etableres mindst 10% efterafgrøder. "
          "Hvis under 0,8 DE/ha skal der  etableres",
          "mindst 6% efterafgrøder. I opgørelsen medtages anden organisk gødning, således at 100 kg total "
          "kvælstof ab lager svarer til 1 DE."}},
    };
    // The table is static, so the reference holds until the program ends and no copy is made.
    return notes;
}

// Both ends are included. Notes 3 to 5 give four lines, two from note 3 and one each from 4 and 5,
// and equal ends such as 25 and 25 give just that note. Numbers that the table lacks are passed
// over, and a first above last gives an empty result; neither is reported as an error.
std::vector<std::string> SkemaBNoteLines(int first, int last) {
    std::vector<std::string> lines;
    // Goes by the note's number and not by its place in the vector, so a gap in the numbering does
    // no harm. The whole table is read each time, which is cheap for a list this short, and the
    // lines are copied so that the shared table stays unchanged.
    for (const SkemaBNote& note : SkemaBNotes())
        if (note.number >= first && note.number <= last)
            lines.insert(lines.end(), note.lines.begin(), note.lines.end());
    // The notes now lie end to end with nothing between them; only the number that opens a note's
    // text shows where it starts.
    return lines;
}

} // namespace kv::reports
