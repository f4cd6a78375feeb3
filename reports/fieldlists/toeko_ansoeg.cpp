/*
 * Prints a subsidy application's field list, with one SubsidyListEdition steering columns, texts,
 * footer and choice of fields. AssignData caches the lists, CreateForm builds the bands and hangs
 * the printing work on their callbacks, and StartRun resets the state when a run begins. From then
 * on needData moves cursor_ through the sorted fields, the detail band fills or suppresses the row
 * and adds its area, and the footer closes the list. The callbacks share cursor_, the empty-line
 * flags, totalArea_ and inList_, which tells the page header whether column heads belong on the
 * page.
 */
#include "reports/fieldlists/toeko_ansoeg.h"

#include "reports/framework/sort_comparers.h"
#include "reports/framework/value_helpers.h"

#include <algorithm>

namespace kv::reports {

using namespace kv::report;

namespace {

const char* const RequestEjendom = "EjendomInfo";
const char* const RequestPeriode = "Periode";
const char* const RequestAdresse = "AddresseInfo";
const char* const RequestFields = "DelMarkListe";
const char* const RequestCrops = "MarkAfgrListe";
const char* const RequestCropInfo = "MarkAfgrInfo";
const char* const RequestMainFields = "HovedMarker";

// The columns together fill exactly this width, whatever their number; ColumnsOf scales the
// weights to it.
constexpr double Width = 190;

Label& Text(ReportBand& band, const std::string& name, double left, double top, double width,
            const std::string& caption, TextAlign align = TextAlign::Left, bool bold = false,
            double size = 8) {
    Label& label = band.AddLabel(name, left, top, width, 4, caption);
    label.font = ReportFont("Arial", size, bold);
    label.alignment = align;
    return label;
}

enum class Cell { Property, Field, Block, Area, Crop, Year, Month, Cross };

// Weight is a relative share; left and width stay 0 until ColumnsOf has seen all the columns and
// can scale them.
struct Column {
    Cell cell;
    std::string name;
    std::string head;
    double weight;
    double left = 0;
    double width = 0;
};

// Gives the edition's columns from left to right. The heads and the detail cells are both placed
// from this result, which keeps figures under their headings. Both callers pass an empty crop
// head, because its year is only filled in when the band prints.
std::vector<Column> ColumnsOf(const SubsidyListEdition& edition, const std::string& cropHead) {
    std::vector<Column> columns;
    if (edition.cropAndTime)
        columns.push_back({Cell::Property, "Ejendom", "Ejendom som marken hører under (fx. C.1)", 18});
    columns.push_back({Cell::Field, "MarkNr", "Marknr.", 14});
    columns.push_back({Cell::Block, "Markblok", "Markbloknr. Feltnr.-Lbnr.", 18});
    columns.push_back(edition.cropAndTime ? Column{Cell::Area, "Areal", "Areal i ha (2 deci\u00ADmaler)", 15}
                                          : Column{Cell::Area, "Areal",
                                                   "Markstørrelse (angives i hektar med 2 decimaler)", 30});
    if (edition.cropAndTime) {
        columns.push_back({Cell::Crop, "Afgroede", cropHead, 30});
        columns.push_back({Cell::Year, "Aar", edition.yearHead, 10});
        // Month must stay directly after Year: ColumnHeads adds the next column's width to the
        // year's to span their common heading.
        columns.push_back({Cell::Month, "Maaned", "Måned", 10});
    }
    for (size_t i = 0; i < edition.crossColumns.size(); ++i)
        columns.push_back({Cell::Cross, "Kryds" + std::to_string(i + 1), edition.crossColumns[i],
                           edition.cropAndTime ? 15.0 : 40.0});
    // The 2002/03 weights add up to 190, so each is also the width. In 2003/04 they add up to 160,
    // and the area's 15 becomes 190 * 15 / 160 = 17.8.
    double weights = 0;
    for (const Column& c : columns)
        weights += c.weight;
    double left = 0;
    for (Column& c : columns) {
        c.width = Width * c.weight / weights;
        c.left = left;
        left += c.width;
    }
    return columns;
}

} // namespace

// Splits off the last two digits and pads them: 123405 gives "1234-05" and 7 gives "0-07". A
// missing number gives an empty text.
std::string FieldBlockText(int32_t number) {
    if (IsMissingInt(number))
        return std::string();
    const int32_t suffix = number % 100;
    return std::to_string(number / 100) + "-" + (suffix < 10 ? "0" : "") + std::to_string(suffix);
}

DllInfo SubsidyListInfo(const SubsidyListEdition& edition) {
    DllInfo info;
    info.no = edition.no;
    info.validFrom = edition.validFrom;
    info.validTo = edition.validTo;
    info.title = edition.title;
    info.dataSets = {RequestEjendom, RequestPeriode, RequestAdresse,
                     RequestFields,  RequestCrops,   RequestCropInfo};
    // AssignData fetches the main fields under the same flag, so the request here and the fetch
    // there must change together.
    if (edition.mainFields) {
        info.dataSets.push_back(RequestMainFields);
        info.params = {"HovedMark", "PeriodeFlereAar NOTVISIBLE PERIODE(0,0)"};
    } else {
        info.params = {"PeriodeFlereAar NOTVISIBLE PERIODE(-1,0)"};
    }
    return info;
}

void TOekoAnsoeg::CreateForm() {
    UsePreviewWithoutPagingKeys();
    TBasisRapport::CreateForm();
    RegisterGroupTrigger(functions_, groupTrigger_);
    lblRapportNavn->caption = edition_.reportName;
    // The state is reset at the start of the run and not here, so that a form built once can be
    // run again, as for a preview followed by a print.
    Rapport.beforePrint = [this](BandReport&, bool&) { StartRun(); };
    Label& user = phbRap->AddLabel("lblBrugerNavn", 12, 10, 60, 5, "");
    phbRap->beforePrint = [this, &user](ReportBand&, bool&) {
        const auto& periode = RecordAt<PeriodeRec>(*periode_, 0);
        // With FraAar and TilAar both 2004 the caption reads 2003/2004; an edition with
        // periodFromAar set reaches the same text from FraAar 2003.
        const int32_t from = edition_.periodFromAar ? periode.FraAar : periode.FraAar - 1;
        lblPeriode->caption = "Planperiode " + FmtIntPlain(from) + "/" + FmtIntPlain(periode.TilAar);
        user.caption = DataSets().Text(RecordAt<AddresseInfoRec>(*adresse_, 0).Navn);
    };
    pfbRap->beforePrint = [this](ReportBand&, bool&) {
        const auto& ejendom = RecordAt<EjendomInfoRec>(*ejendom_, 0);
        lblFagcenter->caption = DataSets().Text(ejendom.Fagcenter);
        lblbruger->caption = DataSets().Text(ejendom.Bruger);
        lblejendom->caption = DataSets().Text(ejendom.Ejendom);
    };
    if (edition_.repeatHeads) {
        ReportBand& repeat = Rapport.AddChild(*phbRap, "bndHeaderband", 26);
        ColumnHeads(repeat);
        // ColumnHeads may already have put a handler on this band to fill the crop heading. It is
        // copied before being replaced and called from the new one, otherwise that heading would
        // stay empty on the repeated heads.
        repeat.beforePrint = [this, previous = repeat.beforePrint](ReportBand& band, bool& print) {
            print = inList_;
            if (print && previous)
                previous(band, print);
        };
    }

    SubDetail& list = Rapport.AddSubDetail("sbdMarkList", 5);
    list.printIfEmpty = true;
    // Each heading takes 6 of height below a margin of 2. Two headings stand at 2 and 8 in a band
    // of 20, which the signature edition extends to 38 for its three lines at 20, 25 and 30.
    ReportBand& first = Rapport.AddSubDetailHeader(list, "bndFirstTxt", 8 + 6.0 * edition_.headings.size());
    std::vector<Label*> headings;
    for (size_t i = 0; i < edition_.headings.size(); ++i)
        headings.push_back(&Text(first, "lblOverskrift" + std::to_string(i + 1), 0, 2 + 6.0 * i, Width,
                                 edition_.headings[i], TextAlign::Left, true, 10));
    if (edition_.footer == ListFooter::Signature) {
        first.height += 18;
        Label& a = Text(first, "lblAnsoegning", 0, first.height - 18, Width, "", TextAlign::Left, true);
        Label& b = Text(first, "lblFrist", 0, first.height - 13, Width, "");
        Label& c = Text(first, "lblUndertegnede", 0, first.height - 8, Width, "");
        first.beforePrint = [this, &a, &b, &c](ReportBand&, bool&) {
            const auto& periode = RecordAt<PeriodeRec>(*periode_, 0);
            a.caption = "Ansøgning om nyt 5-årigt tilsagn om økologitilskud fra " + FmtFixed0(periode.TilAar);
            b.caption =
                "Skemaet skal være Direktoratet for FødevareErhverv i hænde senest den 31. december " +
                FmtFixed0(periode.FraAar) + ".";
            c.caption =
                "Undertegnede ansøger hermed om et nyt 5-årigt tilsagn om økologitilskud til følgende "
                "arealer, der videreføres i den økologiske bedrift i år " +
                FmtFixed0(periode.TilAar) + ".";
        };
    }
    ReportBand& heads = Rapport.AddChild(first, "bndHeaderband", 26);
    ColumnHeads(heads);
    // Only once the heads have printed with the list does the page header start repeating them;
    // set earlier, the flag could let them appear twice on the first page.
    heads.afterPrint = [this](ReportBand&, bool printed) { inList_ = printed; };

    // Moves to the next record and reports whether there is one. Main fields are skipped here,
    // while records of another year or with status 3 still come through and are suppressed by the
    // detail band.
    list.needData = [this](bool& more) {
        emptyLine_ = false;
        ++cursor_;
        while (cursor_ < fields_->count && MainField(Field(cursor_)))
            ++cursor_;
        more = cursor_ < fields_->count;
        if (more)
            return;
        // At the end of the records, a list in which nothing qualifies gets one blank row.
        // emptyLineGiven_ keeps the next call from offering it again, which would never end the
        // list.
        bool anyListed = false;
        for (int32_t i = 0; i < fields_->count && !anyListed; ++i)
            anyListed = Listed(Field(i));
        if (!anyListed && !emptyLineGiven_)
            more = emptyLine_ = emptyLineGiven_ = true;
    };
    const std::vector<Column> columns = ColumnsOf(edition_, "");
    std::vector<std::pair<Cell, Label*>> cells;
    // The property and cross columns get a head and a frame but no cell in the row, as the program
    // has no value to print there.
    for (const Column& c : columns)
        if (c.cell != Cell::Property && c.cell != Cell::Cross)
            cells.emplace_back(c.cell, &Text(*list.detail, "lbl" + c.name, c.left + 1, 0.5, c.width - 2, "",
                                             c.cell == Cell::Area ? TextAlign::Right : TextAlign::Left));
    for (const auto& [cell, label] : cells)
        label->wordWrap = cell == Cell::Crop; // a long crop name takes a second line
    list.detail->beforePrint = [this, cells](ReportBand&, bool& print) {
        // The cursor is past the last record on the blank row, so this must return before
        // Field(cursor_) is read.
        if (emptyLine_) {
            for (const auto& [cell, label] : cells)
                label->caption = cell == Cell::Crop && !edition_.blankCrop ? "" : "  ";
            return;
        }
        const DelMarkListeRec& field = Field(cursor_);
        print = Listed(field);
        if (!print)
            return;
        for (const auto& [cell, label] : cells) {
            switch (cell) {
            case Cell::Field:
                label->caption = FmtInt(field.MarkNr) + "-" + FmtInt(field.DelmarkNr);
                break;
            case Cell::Block:
                label->caption = FieldBlockText(field.MarkblokNr);
                break;
            case Cell::Area:
                label->caption = FmtReal2(field.Areal);
                break;
            case Cell::Crop:
                label->caption = Crop(field);
                break;
            case Cell::Year:
            case Cell::Month: {
                // A date of 5 September 1998 prints "1998" and "09". For 1996 and earlier the year
                // is printed but the month left blank, and a missing date blanks both.
                uint16_t y = 0, m = 0, d = 0;
                if (IsMissingDate(field.OmlaegningsDato)) {
                    label->caption = " ";
                    break;
                }
                DecodeDateM(field.OmlaegningsDato, y, m, d);
                // FmtReal0 groups thousands and would print the year as 2.003, hence the other
                // formatter; a month is too small for that to matter.
                if (cell == Cell::Year)
                    label->caption = FmtFixed0(y);
                else
                    label->caption = y > 1996 ? (m < 10 ? "0" : "") + FmtReal0(m) : " ";
                break;
            }
            case Cell::Property:
            case Cell::Cross:
                break;
            }
        }
        // Reached only by rows that print, so the total leaves out the suppressed records and the
        // blank row.
        totalArea_ = AddM(totalArea_, field.Areal);
    };

    ReportBand& footer = Rapport.AddSubDetailFooter(list, "Fotterband", 12);
    // Stops the repeated heads on pages that follow the list. The footers below replace this
    // handler with their own and therefore have to clear the flag themselves.
    footer.beforePrint = [this](ReportBand&, bool&) { inList_ = false; };
    if (edition_.footer == ListFooter::TotalArea) {
        // The total stands under the area column it sums.
        const auto area = std::find_if(columns.begin(), columns.end(),
                                       [](const Column& c) { return c.cell == Cell::Area; });
        Text(footer, "lblIAlt", 0, 2, area->left, "I alt antal ha med ansøgt tilskud:", TextAlign::Left,
             true);
        Label& total =
            Text(footer, "lblIAltAreal", area->left + 1, 2, area->width - 2, "", TextAlign::Right, true);
        footer.beforePrint = [this, &total](ReportBand&, bool&) {
            inList_ = false;
            total.caption = FmtReal2(totalArea_);
        };
    } else if (edition_.footer == ListFooter::Signature) {
        footer.height = 30;
        Label& name = Text(footer, "lblNavn", 0, 4, 100, "");
        Text(footer, "lblJNr", 110, 4, 80, "J.nr.:  ____________________________");
        Text(footer, "lblAutNr", 0, 12, 100, "Aut.nr.: ___________________________                    ");
        Text(footer, "lblDato", 110, 12, 80, "Dato: ____________________________");
        Text(footer, "lblUnderskrift", 0, 22, 120, "Underskrift: _________________________________________");
        // The name is read at print time, when the address list has been assigned, and not while
        // the form is being built.
        footer.beforePrint = [this, &name](ReportBand&, bool&) {
            inList_ = false;
            name.caption = "Navn: " + DataSets().Text(RecordAt<AddresseInfoRec>(*adresse_, 0).Navn);
        };
    }
}

// Draws a frame, a number and a heading for each column, with year and month sharing one number.
// In the 2002/03 list the columns up to the crop are [1] to [5], the time is [6] and the five
// crosses are [7] to [11].
void TOekoAnsoeg::ColumnHeads(ReportBand& band) {
    const std::vector<Column> columns = ColumnsOf(edition_, "");
    int number = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        const bool timeColumn = c.cell == Cell::Year && i + 1 < columns.size();
        // The year's frame spans both time columns over the full height of 25; the month's smaller
        // frame, from 13 to 25, then divides the lower half.
        const double both = timeColumn ? c.width + columns[i + 1].width : c.width;
        // Month's frame stands under the time heading, beside the year's.
        Shape& frame = c.cell == Cell::Month ? band.Add<Shape>("shp" + c.name, c.left, 13, c.width, 12)
                                             : band.Add<Shape>("shp" + c.name, c.left, 0, both, 25);
        frame.penWidth = 0.2;
        double headTop = 4;
        if (c.cell == Cell::Month) {
            headTop = 14;
        } else if (timeColumn) {
            // Year and month are one column of the form, numbered once under one heading.
            Text(band, "lblNrTidspunkt", c.left + 1, 0.5, both - 2, "[" + std::to_string(++number) + "]",
                 TextAlign::Center, false, 6);
            Label& time = Text(band, "lblKolTidspunkt", c.left + 1, 4, both - 2,
                               "Tidspunkt for omlægningens påbegyndelse", TextAlign::Center, true, 6);
            time.wordWrap = true;
            time.height = 13 - 1 - 4;
            Shape& rule = band.Add<Shape>("shpTidspunkt", c.left, 13, both, 0.2);
            rule.shape = ShapeType::HorizontalLine;
            headTop = 14;
        } else {
            Text(band, "lblNr" + c.name, c.left + 1, 0.5, c.width - 2, "[" + std::to_string(++number) + "]",
                 TextAlign::Center, false, 6);
        }
        Label& head = Text(band, "lblKol" + c.name, c.left + 1, headTop, c.width - 2, c.head,
                           TextAlign::Center, true, 6);
        head.wordWrap = true;
        // An ordinary head gets 0 + 25 - 1 - 4 = 20. Year and month, which start at 14 below the
        // common heading, get 10.
        head.height = frame.top + frame.height - 1 - headTop; // the lines its frame holds
        if (c.cell == Cell::Crop) {
            // Sets the band's only handler here, so a caller that needs its own must keep this one
            // and call it, as CreateForm does for the repeated heads.
            band.beforePrint = [this, &head](ReportBand&, bool&) {
                head.caption = " Afgrøde i " + FmtFixed0(RecordAt<PeriodeRec>(*periode_, 0).TilAar);
            };
        }
    }
}

// Keeps pointers to the lists for HasData and the printing callbacks. The base class must accept
// the data first, and a refusal there leaves the pointers as they were.
bool TOekoAnsoeg::AssignData(kv_strings* dataSets) {
    return ReportLibrary::Instance().Guard(6, [&] {
        if (!TBasisRapport::AssignData(dataSets))
            return false;
        ejendom_ = &DataSets().List(RequestEjendom);
        periode_ = &DataSets().List(RequestPeriode);
        adresse_ = &DataSets().List(RequestAdresse);
        fields_ = &DataSets().List(RequestFields);
        crops_ = &DataSets().List(RequestCrops);
        DataSets().List(RequestCropInfo);
        // mainFields_ is set only for editions that request the list; MainField tests the same
        // flag before it uses the pointer.
        if (edition_.mainFields)
            mainFields_ = &DataSets().List(RequestMainFields);
        return true;
    });
}

// Looks at the year alone. A field of the right year that Listed rejects still counts as data, and
// the report then prints its blank row.
bool TOekoAnsoeg::HasData() {
    if (!edition_.checksData)
        return true;
    if (periode_ == nullptr || fields_ == nullptr)
        return false;
    const int32_t year = RecordAt<PeriodeRec>(*periode_, 0).FraAar + edition_.yearOffset;
    for (int32_t i = 0; i < fields_->count; ++i)
        if (Field(i).Aar == year)
            return true;
    return false;
}

// Prepares a run and needs the lists from AssignData. The order of fields_ is the order of the
// printed rows, so the sorting has to come before the first needData.
void TOekoAnsoeg::StartRun() {
    year_ = RecordAt<PeriodeRec>(*periode_, 0).FraAar + edition_.yearOffset;
    SortList(*fields_, CompareDelmark);
    SortList(*crops_, CompareMarkAfgr);
    // One before the first record, because needData advances before it reads.
    cursor_ = -1;
    emptyLine_ = emptyLineGiven_ = inList_ = false;
    // Starts as missing and not as zero, so a list without rows hands the footer a missing total.
    totalArea_ = MissingReal;
}

// Tells whether a field is left out as a main field, which can only happen in editions that
// request that list.
bool TOekoAnsoeg::MainField(const DelMarkListeRec& field) const {
    if (!edition_.mainFields)
        return false;
    // The field numbered 0-0 is left out too: the number pair it is compared with stays 0-0.
    if (field.MarkNr == 0 && field.DelmarkNr == 0)
        return true;
    // Only MarkNr is compared, so a main field 7 removes 7-1 and 7-2 alike.
    for (int32_t i = 0; i < mainFields_->count; ++i)
        if (RecordAt<HovedMarkerRec>(*mainFields_, i).MarkNr == field.MarkNr)
            return true;
    return false;
}

// The one test for whether a field gets a row, used both by the detail band and by the search that
// decides on the blank row. It relies on year_ from StartRun.
bool TOekoAnsoeg::Listed(const DelMarkListeRec& field) const {
    return field.Aar == year_ && field.DelmarkStatus != 3 && !MainField(field);
}

// Finds the field's crop numbered 1 in the report year. The first match decides, and the
// property's own crop name is preferred over the general one when it is not empty.
std::string TOekoAnsoeg::Crop(const DelMarkListeRec& field) const {
    for (int32_t i = 0; i < crops_->count; ++i) {
        const auto& crop = RecordAt<MarkAfgrListeRec>(*crops_, i);
        if (crop.Aar == year_ && crop.Nr == 1 && crop.DelmarkId == field.DelmarkId) {
            const std::string own = DataSets().Text(crop.AfgroedeNavnEget);
            return own.empty() ? DataSets().Text(crop.AfgroedeNavn) : own;
        }
    }
    // No crop was found: the edition chooses between a blank and an empty caption, as it also does
    // on the blank row.
    return edition_.blankCrop ? " " : "";
}

} // namespace kv::reports
