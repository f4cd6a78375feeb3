// The conversion page's form "RAVN Opsætning".
#include "fieldplan/ravnport/ravn_setup_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <optional>

#include "datalayer/bufferregistry/buffer_registry.h"
#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_files.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_login.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "fieldplan/ravn/ravn_values.h"
#include "fieldplan/ravnport/field_database_hold.h"
#include "fieldplan/ravnport/ravnport_main_form.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_double_radio_button.h"
#include "framework/controls/kv_header.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_list_box.h"
#include "framework/controls/kv_rc_box.h"
#include "framework/core/property_files.h"
#include "framework/core/translate.h"
#include "framework/forms/kv_message_box.h"
#include "framework/mainform/current_records.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// Goes to SetKilde as its first argument whenever this form sets the source, together with a norm
// set name and a member number.
constexpr const char* NationalSource = "QV";
// ConvertProperty compares this with AED_STRUKTUR_VERS of the copied field database. A property
// with another number is logged and left unconverted, so the constant has to follow the structure
// that the conversion can read.
constexpr int32_t PropertyStructureVersion = 18;
constexpr int Margin = 8;

// Returns the widget it was given, so a control can be created, named and placed in one
// expression. It also makes the widget visible, so a control that is to stay hidden must be hidden
// again afterwards, as FormCreate does with cbNulstilGdn.
template <class W> W* Place(W* widget, const char* name, int x, int y, int w, int h) {
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    widget->setVisible(true);
    return widget;
}

TKvButton* Button(QWidget* parent, const char* name, const char* caption, int x, int y, int w) {
    auto* b = Place(new TKvButton(parent), name, x, y, w, 25);
    b->SetCaption(QString::fromUtf8(caption));
    return b;
}

// Strips blanks from both ends of a record field, so "  4711 " gives "4711". A field of blanks
// alone comes back empty, and the callers rely on that when they test with empty().
std::string Text(const char* field, std::size_t size) {
    std::string text = FieldText(field, size);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(text.begin());
    return text;
}

} // namespace

// Starts from a zeroed record and sets the fields one by one. Only CopyMembersToTarget writes the
// result, with DKBDR_BEDRL_ID as the key that decides between update and insert.
fr::TRec_KO_BEDRLEDER MemberLeaderRecord(const fr::TRec_MENUDB_MEDLEM& member) {
    fr::TRec_KO_BEDRLEDER rec{};
    rec.DKBDR_BEDRL_ID =
        IntToRavn(StrToIntOrMissing(Text(member.MED_MEDLEMNUMMER, sizeof member.MED_MEDLEMNUMMER).c_str()));
    const std::string name = Text(member.MED_NAVN, sizeof member.MED_NAVN);
    // An empty name is stored as one blank, not as an empty text. The address below follows the
    // same rule.
    PutFieldText(rec.DKBDR_NAVN, sizeof rec.DKBDR_NAVN, name.empty() ? " " : name);
    std::string address;
    // Joins the address lines that have text and skips the empty ones, so no separator is left
    // hanging: "Vejen 1", "" and "Byen" become "Vejen 1, Byen".
    for (const std::string& part : {Text(member.MED_ADRESSE1, sizeof member.MED_ADRESSE1),
                                    Text(member.MED_ADRESSE2, sizeof member.MED_ADRESSE2),
                                    Text(member.MED_ADRESSE3, sizeof member.MED_ADRESSE3)})
        if (!part.empty())
            address += (address.empty() ? "" : ", ") + part;
    PutFieldText(rec.DKBDR_ADRESSE, sizeof rec.DKBDR_ADRESSE, address.empty() ? " " : address);
    rec.DKBDR_POSTNR = IntToRavn(member.MED_POSTNR);
    rec.DKBDR_TLFNR =
        IntToRavn(StrToIntOrMissing(Text(member.MED_TELEFONNR1, sizeof member.MED_TELEFONNR1).c_str()));
    rec.DKBDR_BEMAERK = -99;
    return rec;
}

// Creates the controls with the form as their Qt parent, which deletes them, so the raw pointers
// are never deleted here. The callbacks are wired next, and FormCreate comes after that because it
// needs every control to exist.
TRAVN_Opsaetning::TRAVN_Opsaetning(TmfrMarkHoved& mainForm, QWidget* page)
    : TKvChildForm(&mainForm, page), main_(mainForm) {
    setObjectName("RAVN_Opsaetning");
    setWindowTitle(QStringLiteral("RAVN Opsætning"));
    // Laid out for a main form of 800 × 600 at 125 %: the list stays under the choices and the
    // buttons at the bottom however large the window is made.
    NormHeader = Place(new TKvHeader(this), "NormHeader", 0, 0, 600, 44);
    NormHeader->SetUpperLeftText(QStringLiteral("KV3 - RAVN konvertering"));
    drbEjendomme = Place(new TKvDoubleRadioButton(this), "drbEjendomme", Margin, 52, 300, 22);
    drbEjendomme->SetLeftText(QStringLiteral("Enkelt ejendom"));
    drbEjendomme->SetRightText(QStringLiteral("Alle ejendomme"));
    cmbEjendomme = Place(new TKvComboBox(this), "cmbEjendomme", 320, 52, 120, 22);
    cmbEjendomme->SetStyle(csDropDownList);
    cmbEjendomme->SetIncrementalSearch(true);
    cbNulstilGdn = Place(new TKvCheckBox(this), "cbNulstilGdn", Margin, 80, 180, 20);
    cbNulstilGdn->SetCaption(QStringLiteral("Nulstil gødningslagre"));
    // Not made through Place, which would make it visible. FormCreate hides it and empties its
    // text.
    iNulAar = new TKvInteger(this);
    iNulAar->setObjectName("iNulAar");
    iNulAar->setGeometry(200, 80, 60, 21);
    iNulAar->SetKvNoOfDecimals(0);
    iNulAar->SetKvPrecision(4);
    iNulAar->SetLimitUpdate(true);
    // The absolute range 1998 to 2100 is the one whose breach gives an error message below. The
    // normal range ends at 2020, and a year such as 2050 passes it silently because OnNormExceed
    // is replaced by an empty handler.
    iNulAar->SetKvAbsMin(1998);
    iNulAar->SetKvAbsMax(2100);
    iNulAar->SetKvNormMin(1998);
    iNulAar->SetKvNormMax(2020);
    iNulAar->SetLimitUpdate(false);
    lbAdvarsel1 = Place(new TKvLabel(this), "lbAdvarsel1", 270, 80, 120, 20);
    lbAdvarsel1->SetCaption(QStringLiteral("Nulstilles!"));
    lbResult = Place(new TKvListBox(this), "lbResult", Margin, 106, 584, 226);
    btnKonverter = Button(this, "btnKonverter", "KONVERTÉR", Margin, 344, 100);
    btnAfbryd = Button(this, "btnAfbryd", "AFBRYD", 116, 344, 100);
    btnLuk = Button(this, "btnLuk", "LUK", 224, 344, 100);
    btnSletDB = Button(this, "btnSletDB", "Slet RAVN database", 332, 344, 140);
    btnSletKonvTab2 = Button(this, "btnSletKonvTab2", "Slet RAVN konverteringstabeller", 332, 374, 220);
    for (TKvControl* upper : std::initializer_list<TKvControl*>{drbEjendomme, cmbEjendomme, cbNulstilGdn,
                                                                iNulAar, lbAdvarsel1, lbResult})
        upper->SetKvExplosion(exUpperLeft);
    for (TKvControl* lower :
         std::initializer_list<TKvControl*>{btnKonverter, btnAfbryd, btnLuk, btnSletDB, btnSletKonvTab2})
        lower->SetKvExplosion(exLowerLeft);
    // Checked means the left choice, a single property. Going back to all properties also resets
    // the combo box, so a member chosen earlier does not stay selected behind the disabled
    // control.
    drbEjendomme->OnChange = [this](QObject*) {
        allProperties_ = !drbEjendomme->Checked();
        cmbEjendomme->setEnabled(drbEjendomme->Checked());
        if (allProperties_)
            cmbEjendomme->SetId(-1);
    };
    cbNulstilGdn->OnChange = [this](QObject*) { cbNulstilGdnChange(); };
    iNulAar->OnExitWithNormalValue = [this](QObject*) { ShowStoreResetWarning(); };
    iNulAar->OnAbsExceed = [](QObject*, bool, int32_t, int32_t) {
        KvError(Translate("¤0 Gødningslagre kan kun nulstilles i mellem år 1998 og 2100"));
    };
    // A year outside the usual ones is no warning here.
    iNulAar->OnNormExceed = [](QObject*, bool, int32_t, int32_t) {};
    btnKonverter->OnClick = [this](QObject*) { btnKonverterClick(); };
    btnAfbryd->OnClick = [this](QObject*) { RequestAbort(); };
    // The close is queued and runs from the event loop once this handler has returned, so the
    // window is not closed while its own button is still in the middle of a click.
    btnLuk->OnClick = [this](QObject*) {
        QMetaObject::invokeMethod(
            &main_, [this] { main_.close(); }, Qt::QueuedConnection);
    };
    btnSletDB->OnClick = [this](QObject*) { main_.Conversion().RecreateTargetDatabase(); };
    btnSletKonvTab2->OnClick = [this](QObject*) { main_.Conversion().ClearLinkTables(); };
    // The conversion writes its log without knowing this form; the sink is what brings the lines
    // into lbResult. It captures this, so it may not outlive the form.
    main_.Conversion().Log.LineSink = [this](const std::string& line) { AddResultLine(line); };
    main_.AddHarvestYearListener([this](int32_t year) { HarvestYearNewValue(year); });
    FormCreate();
    resize(628, 423);
}

// The log belongs to the main form's conversion and can be written to after this form is gone.
// With the sink left in place, the next line would call AddResultLine on a destroyed object.
TRAVN_Opsaetning::~TRAVN_Opsaetning() {
    main_.Conversion().Log.LineSink = nullptr;
}

// Sets the starting state: all properties, no run in progress, no store reset. The members are
// read before the year is shown. The closing HarvestYearNewValue also recomputes ResetStoresFlag,
// which stays false as long as iNulAar is empty.
void TRAVN_Opsaetning::FormCreate() {
    allProperties_ = true;
    drbEjendomme->SetChecked(false);
    cmbEjendomme->setEnabled(false);
    const bool maintenance = main_.Switches().ShowMaintenanceButtons;
    btnSletDB->setVisible(maintenance);
    btnSletKonvTab2->setVisible(maintenance);
    // The store reset is not offered: its controls stay hidden and off.
    cbNulstilGdn->setVisible(false);
    cbNulstilGdn->setEnabled(false);
    iNulAar->setVisible(false);
    iNulAar->SetText(QString());
    iNulAar->setEnabled(false);
    lbAdvarsel1->setVisible(false);
    main_.Conversion().ResetStoresFlag = false;
    btnAfbryd->setEnabled(false);
    ReadMembers();
    HarvestYearNewValue(main_.HarvestYear());
}

// Fills members_ and the combo box from MENUDB_MEDLEM. It is called once, from FormCreate, so a
// member added to the menu database later is not seen until the form is created again.
void TRAVN_Opsaetning::ReadMembers() {
    const TODBCLogin login;
    ODBCdbCl menudb("menudb", login.userName, login.password, *NormEnv().Layer);
    ODBCSTMT stmt(menudb);
    fr::TRec_MENUDB_MEDLEM rec{};
    // The select delivers the first row and each fetch the next one into the same record, so
    // push_back has to copy it before the loop goes on. The first call that does not succeed ends
    // the loop.
    for (stmt.SQLSelect(MENUDB_MEDLEM, &rec, ""); stmt.Succeeded(); stmt.SQLFetch())
        members_.push_back(rec);
    // In spite of its name this copy keeps the order of reading. Only the combo box is sorted, by
    // the model call below; members_ stays as read, and that is the order in which a run over all
    // properties goes.
    std::vector<fr::TRec_MENUDB_MEDLEM> sorted = members_;
    for (const auto& m : sorted) {
        const std::string number = Text(m.MED_MEDLEMNUMMER, sizeof m.MED_MEDLEMNUMMER);
        cmbEjendomme->AddItem(QString::fromStdString(number), StrToIntOrMissing(number.c_str()));
    }
    cmbEjendomme->model()->sort(0);
    cmbEjendomme->SetId(-1);
}

// A negative year is ignored and leaves header and warning as they were. Year 0 stands for all
// harvest years and is shown as text. The warning is recomputed because it depends on the main
// form's year.
void TRAVN_Opsaetning::HarvestYearNewValue(int32_t year) {
    if (year < 0)
        return;
    NormHeader->SetUpperRightText(year == 0 ? QString::fromStdString(Translate("¤1 Alle høstår"))
                                            : QString::number(year));
    ShowStoreResetWarning();
}

// Compares texts, not numbers: "2004" in the field matches harvest year 2004, and an empty field
// matches no year. ResetStoresFlag is derived from the label, so the two cannot drift apart.
void TRAVN_Opsaetning::ShowStoreResetWarning() {
    lbAdvarsel1->setVisible(iNulAar->text() == QString::number(main_.HarvestYear()));
    // The label's own flag: the form may not be on the screen yet.
    main_.Conversion().ResetStoresFlag = !lbAdvarsel1->isHidden();
}

// Ticking the box fills in the current harvest year, which is the very case where
// ShowStoreResetWarning would show the label. It can therefore be set directly from the tick.
void TRAVN_Opsaetning::cbNulstilGdnChange() {
    const bool ticked = cbNulstilGdn->Checked();
    iNulAar->setEnabled(ticked);
    iNulAar->SetText(ticked ? QString::number(main_.HarvestYear()) : QString());
    lbAdvarsel1->setVisible(ticked);
    main_.Conversion().ResetStoresFlag = !lbAdvarsel1->isHidden();
}

// Called for each line that the log hands to its sink. Handling events here means that clicks and
// close requests run in the middle of a conversion, with btnKonverterClick still on the stack.
// SetRunning disables the other buttons for that reason, and closeEvent refuses to close.
void TRAVN_Opsaetning::AddResultLine(const std::string& text) {
    lbResult->addItem(QString::fromStdString(text));
    lbResult->scrollToBottom();
    // The stop button is seen between two lines.
    QCoreApplication::processEvents();
}

std::vector<std::string> TRAVN_Opsaetning::ResultLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < lbResult->count(); ++i)
        lines.push_back(lbResult->item(i)->text().toStdString());
    return lines;
}

// Every run must end with SetRunning(false), or the form stays locked with only the stop button
// enabled.
void TRAVN_Opsaetning::SetRunning(bool running) {
    running_ = running;
    // During a run only AFBRYD is live.
    btnAfbryd->setEnabled(running);
    for (QWidget* w : std::initializer_list<QWidget*>{btnKonverter, btnLuk, btnSletDB, btnSletKonvTab2,
                                                      drbEjendomme, cmbEjendomme})
        w->setEnabled(!running && (w != cmbEjendomme || !allProperties_));
    main_.LockYearControls(running);
}

// During a run the close request is turned into an abort and then refused, because the form is
// still being used by the run below it on the stack. The form does not close by itself afterwards;
// that takes a new request, or EndAfterRun.
void TRAVN_Opsaetning::closeEvent(QCloseEvent* event) {
    if (running_) {
        RequestAbort();
        event->ignore();
        return;
    }
    TKvChildForm::closeEvent(event);
}

// Writes each member to the target, updating the row with the same DKBDR_BEDRL_ID or inserting a
// new one, so repeated runs do not add the member again. It works on the members read when the
// form was created.
void TRAVN_Opsaetning::CopyMembersToTarget() {
    ODBCdbCl& target = *main_.Connections().ConvTargetConn;
    for (const fr::TRec_MENUDB_MEDLEM& member : members_) {
        fr::TRec_KO_BEDRLEDER rec = MemberLeaderRecord(member);
        fr::TRec_KO_BEDRLEDER found{};
        bool exists = false;
        {
            // The select has a scope of its own, so its statement is gone before the write starts
            // on the same connection.
            ODBCSTMT select(target);
            select.SQLSelect(KO_BEDRLEDER, &found,
                             "WHERE DKBDR_BEDRL_ID = " + std::to_string(rec.DKBDR_BEDRL_ID));
            exists = select.Succeeded();
        }
        ODBCSTMT write(target);
        if (exists)
            write.SQLUpdate(KO_BEDRLEDER, &rec);
        else
            write.SQLInsert(KO_BEDRLEDER, &rec);
        // A failed write ends the whole run: the exception is caught in btnKonverterClick before
        // any property has been converted.
        if (!write.Succeeded())
            throw EKvFatalErr("KO_BEDRLEDER: " +
                              Text(member.MED_MEDLEMNUMMER, sizeof member.MED_MEDLEMNUMMER));
    }
}

// Runs the whole conversion inside the click. The target is checked first, then the buffers are
// made and the members copied, and only then do the properties follow. Failures are logged, and
// the closing lines and SetRunning(false) come after the try block so that they are reached in
// those cases too.
void TRAVN_Opsaetning::btnKonverterClick() {
    TRavnConversion& conversion = main_.Conversion();
    abortRequested_ = false;
    SetRunning(true);
    lbResult->clear();
    const auto v = conversion.ProgramVersion();
    const std::string version = std::to_string(v[0]) + "." + std::to_string(v[1]) + "." +
                                std::to_string(v[2]) + "." + std::to_string(v[3]);
    conversion.WriteConvLog(0, "Konvertering START! Version: " + version);
    // Before the first run the key figures, the buffers and the markdb connection may be in use
    // from elsewhere in the program. Later runs need no such step, since ConvertProperty leaves
    // all three released after each property it opens.
    if (!firstRunDone_) {
        firstRunDone_ = true;
        main_.ResetKeyFigures();
        FreeDBBuffers();
        main_.Connections().CloseMarkdb();
    }
    // CheckTargetVersion fills these in, and they are declared outside the branch because the
    // version error below prints them.
    int32_t structure = MissingInt, til = MissingInt, fra = MissingInt;
    try {
        // A target that may not be written has no version fault: the reason is all there is to say.
        if (const std::string readOnly = conversion.TargetReadOnlyReason(); !readOnly.empty()) {
            conversion.WriteConvLog(3, readOnly);
        } else if (conversion.CheckTargetVersion(structure, til, fra)) {
            // A run that ended in an exception never reached the release further down, so old
            // buffers are freed here before new ones are made.
            conversion.FreeConvBuffers();
            conversion.CreateConvBuffers();
            CopyMembersToTarget();
            if (allProperties_) {
                for (const fr::TRec_MENUDB_MEDLEM& member : members_) {
                    // Tested only between properties, so one that has begun is always finished or
                    // failed as a whole. The flag changes during the run because AddResultLine and
                    // PauseAfterProperty handle events.
                    if (abortRequested_) {
                        conversion.WriteConvLog(2, "Konvertering afbrudt af operatøren!");
                        break;
                    }
                    ConvertProperty(Text(member.MED_MEDLEMNUMMER, sizeof member.MED_MEDLEMNUMMER));
                    PauseAfterProperty();
                }
            } else {
                ConvertProperty(cmbEjendomme->Text().toStdString());
            }
            conversion.FreeConvBuffers();
        } else {
            conversion.WriteConvLog(3, "Konvertering afbrudt pga versionsfejl i WMT-data");
            conversion.WriteConvLog(3, "   WMT_Til StrukVers=" + IntToStrOrBlank(structure) +
                                           ", RAVN-version Til=" + IntToStrOrBlank(til) +
                                           ", RAVN-version Fra=" + IntToStrOrBlank(fra));
        }
    } catch (const std::exception& e) {
        conversion.WriteConvLog(4, e.what());
    }
    conversion.WriteConvLog(0, "Konvertering SLUT! Version: " + version);
    // Keep this as the last line of a run: ConvertThroughRavnport in the test support takes a
    // final line starting with "--- LOGFIL: " as the sign that the run has ended.
    conversion.WriteConvLog(1, "LOGFIL: " + conversion.Log.FileName());
    SetRunning(false);
    abortRequested_ = false;
    // Set by EndAfterRun while the run was going. The queued call captures the main form and not
    // this, so it does not depend on this form still existing when it runs.
    if (endAfterRun_) {
        endAfterRun_ = false;
        // Once this click has returned, as if Afslut were chosen now.
        QMetaObject::invokeMethod(
            &main_, [&main = main_] { main.Afslut(); }, Qt::QueuedConnection);
    }
}

// Both flags are set before the log line is written. Writing it handles events through
// AddResultLine, and a second request arriving there must find endAfterRun_ already true, or the
// message would be logged twice.
void TRAVN_Opsaetning::EndAfterRun() {
    if (endAfterRun_)
        return;
    endAfterRun_ = true;
    abortRequested_ = true;
    main_.Conversion().WriteConvLog(
        2,
        "Afslut valgt: konverteringen stopper, når den igangværende ejendom er færdig, og programmet lukker");
}

// With PauseAfterPropertyMs at 0 the loop is not entered. Otherwise it alternates between handling
// events, for at most about 20 ms, and sleeping 10 ms. An abort clicked meanwhile is noted, but
// the pause still runs to its end.
void TRAVN_Opsaetning::PauseAfterProperty() {
    QElapsedTimer paused;
    paused.start();
    while (paused.elapsed() < main_.PauseAfterPropertyMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Needs CurrentMember set and markdb opened, as ConvertProperty does before the call. The source
// is set to the norm set current at that moment, since the property's own name is read later.
int32_t TRAVN_Opsaetning::GetPropertyDbVersion() {
    SetKilde(NationalSource, main_.Conversion().CurrentNormSetName(), CurrentMemberNumber());
    ODBCSTMT stmt(*main_.Connections().MarkdbConn);
    fr::TRec_M_ADMEJDDATA rec{};
    stmt.SQLSelect(M_ADMEJDDATA, &rec, "");
    return stmt.Succeeded() ? rec.AED_STRUKTUR_VERS : MissingInt;
}

// Converts one property on a working copy: take the hold, copy the field database, open it, check
// its version, convert the years, close everything and copy the file back. A failure inside is
// logged and does not reach the caller, so the run can continue with the next property.
void TRAVN_Opsaetning::ConvertProperty(const std::string& member) {
    TRavnConversion& conversion = main_.Conversion();
    bool converted = false;
    // Returning here touches nothing: memberToSave_ still names the property converted before,
    // whose working copy is still in place.
    if (!FileExistsEjd(member, "ZUZI", "markdb.mdb")) {
        conversion.WriteConvLog(2, "Ejendom: " + member + " har ikke markdata");
        return;
    }
    // Level and member are kept in several places: the user record, the member record, NormEnv and
    // SetNiveau. All are set before the database is opened, so that they agree on the property;
    // GetPropertyDbVersion, for one, reads the member number back from there.
    TMEBruger& user = CurrentUser();
    PutFieldText(user.defaultniveau, sizeof user.defaultniveau, "E");
    PutFieldText(CurrentMember().medlemnummer, sizeof CurrentMember().medlemnummer, member);
    NormEnv().UserLevel = 'E';
    NormEnv().MemberNo = member;
    SetNiveau('E');
    // From here on the working copy is this property's, whatever happens to it.
    memberToSave_.clear();
    // Declared outside the try because CopyBack needs it afterwards, and built inside so that a
    // failing constructor is logged like other errors. In that case converted is false and the
    // empty optional is never dereferenced.
    std::optional<TFieldDatabaseHold> hold;
    try {
        hold.emplace(member);
        // The order matters: the file must be in place before markdb is opened, and the connection
        // open before the buffers are created and read.
        hold->CopyToWorking();
        SetKilde(NationalSource, conversion.CurrentNormSetName(), member);
        main_.Connections().OpenMarkdb();
        CreateDBBuffers();
        ReadClosedNorms();
        // Tested once, before any year's earlier conversion is deleted.
        if (GetPropertyDbVersion() != PropertyStructureVersion) {
            conversion.WriteConvLog(2, "Ejendom: " + member + " forkert DB-version - KØR Zuzi-programmet");
        } else {
            auto& info = RequiredBufferOf<TDBBWMT_EjendomInfo>(M_WMT_EJENDOMINFO, "Ravnport");
            auto& admin = RequiredBufferOf<TDBBAdmEjdData>(M_ADMEJDDATA, "Ravnport");
            // With harvest year 2004 the loop runs once. With year 0 YearRange supplies both ends,
            // so 2002 and 2004 would give three passes.
            int32_t first = main_.HarvestYear(), last = main_.HarvestYear();
            if (first == 0)
                info.YearRange(first, last);
            for (int32_t year = first; year <= last; ++year) {
                main_.KeyFigures().Host().SetAar(year);
                fr::TRec_M_WMT_EJENDOMINFO row{};
                row.DMEIF_HOSTAAR = year;
                int32_t index = 0;
                // Find returns true when there is no matching row. On success it has filled in
                // row, which is then used for the catchment test and passed to the conversion. A
                // year without data is logged and the next one is tried.
                if (info.Find(&row, index)) {
                    conversion.WriteConvLog(2, "Ejendom: " + member + " mangler WMT-data");
                    continue;
                }
                if (IsMissingInt(row.DMEIF_OPLANDSNR)) {
                    conversion.WriteConvLog(2, "Ejendom: " + member + " mangler WMT-data (Opland)");
                    continue;
                }
                fr::TRec_M_ADMEJDDATA adm{};
                PutFieldText(adm.AED_EJENDOM_ID, sizeof adm.AED_EJENDOM_ID, member);
                if (!admin.Find(&adm, index)) {
                    // The norm set comes from the property's own administrative row. It replaces
                    // the name used since the database was opened, and the source is set again so
                    // that the conversion works with the right set.
                    std::string normSet = FieldText(adm.AED_NORMSAET, sizeof adm.AED_NORMSAET);
                    conversion.SetCurrentNormSetName(normSet);
                    SetKilde(NationalSource, normSet, member);
                    converted = conversion.ConvertPropertyYearInTransaction(member, row);
                }
            }
        }
    } catch (const std::exception& e) {
        // One property's failure is logged and the run goes on with the next.
        conversion.WriteConvLog(4, e.what());
        converted = false;
    }
    // Done after success and failure alike. The buffers go before the connection, and the
    // connection is closed before CopyBack, so the file is copied when this form no longer has it
    // open.
    main_.ResetKeyFigures();
    FreeDBBuffers();
    main_.Connections().CloseMarkdb();
    if (converted) {
        // A failed copy back makes the property count as not converted: memberToSave_ stays empty
        // and the closing line below is logged as well.
        converted = hold->CopyBack();
        if (!converted)
            conversion.WriteConvLog(4, "Kunne ikke kopiere markdata tilbage til ejendom " + member);
    }
    // The hold is kept until the copy back is over, and released before the next property takes
    // its own.
    hold.reset();
    memberToSave_ = converted ? member : std::string();
    PutFieldText(user.defaultniveau, sizeof user.defaultniveau, "E");
    if (!converted)
        conversion.WriteConvLog(2, "Ejendom: " + member + " IKKE konverteret");
}

} // namespace kv
