// TfrmMain: Pocksync's main form and the run that keeps a docked handheld in step with its
// properties, state by state: identity, wait for the handheld, fetch and import the changed
// properties, send fresh field and norm databases, sign off, write the log.
#pragma once

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace kv {
class TRapi;
}

namespace kv::pocksync {

class TdtmMain;
class TExtractionWindow;
class TfrmProgress;
class TfrmUdtraek;
class THandheldLinkRows;
class TPdaBridgeBinding;
class TSyncDatabase;

// The waits of a run; tests shorten them.
struct TSyncTiming {
    int FirstTickMs = 100;
    int WaitMs = 1000;
    int IdentityTries = 6;
    int IdentityPauseMs = 200;
};

struct TBedriftsdata {
    int32_t Startaar = 0;
    int32_t Slutaar = 0;
    bool IncludeNorm = false;
    // 0 not handled, 1 extracted, 2 sent, 3 extraction failed, 4 send failed.
    int SendStatus = 0;
};

class TfrmMain : public QWidget {
    Q_OBJECT

public:
    // manual: the "/M" run. programFolder: where log.txt and the local handshake copies go;
    // rapiFolder: where RAPI.so and the table filter are looked for (empty: the program's folder).
    TfrmMain(bool manual, std::filesystem::path programFolder, std::filesystem::path rapiFolder = {},
             TSyncTiming timing = {});
    ~TfrmMain() override;

    // Starts an automatic run (the first tick after FirstTickMs); a manual run waits for the button.
    void Start();
    // Whether the run is over: an automatic run has finished, a manual one is ready again.
    bool Finished() const { return state_ == 9999; }
    int State() const { return state_; }

    QLabel* lblStatus() const { return lblStatus_; }
    QLabel* lblPDAID() const { return lblPDAID_; }
    QPlainTextEdit* Memo1() const { return memo_; }
    QCheckBox* cbHent() const { return cbHent_; }
    QCheckBox* cbSend() const { return cbSend_; }
    QPushButton* btnDoIt() const { return btnDoIt_; }

signals:
    // An automatic run has ended: the program may quit.
    void RunFinished();

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    void TimerTimer();
    void btnDoItClick();
    void Rapi1Status(const std::string& line);
    void ShowStatus(const std::string& text);
    // The run's box; its text goes into the run's log unless the caller logged it. A tray run, where
    // nobody is at the screen, asks nothing and waits for nothing: its boxes are shown when it has
    // ended, and a question is answered No (Cancel) and noted.
    int Box(const std::string& text, int buttons = 0, const std::string& title = "Pocksync",
            bool logged = false);
    // The end of a run in the tray or of the program: the boxes the run kept back are shown.
    void EndProgram();

    // The states' work; each answers whether the next state runs at once (else a timer waits).
    bool OpenDatabases();
    bool CheckIdentity();
    // The identity dialog for a handheld the settings do not know; true when it was named (the
    // identity step then runs again), false when the user declined (the program ends).
    bool NameHandheld(TSyncDatabase& settings);
    // A tray run's handheld without a known identity: it is told, the cause is logged and kept for
    // the box, and the run ends.
    bool RefuseHandheld(const std::string& cause);
    static std::string NewGuid();
    bool CheckReady();
    bool ImportChanged();
    // Notes a property whose import failed, for the box and for whether the run may still send.
    void NoteFailedImport();
    bool ExportLinked();
    bool SignOff();
    void FinishRun(bool fromClose);
    bool ErrorState();

    void GetBedriftsData();
    // The handheld's name in its label, whole, over as many lines as it takes (a name may have 40
    // characters, a line room for about 25), and whole in its tip.
    void ShowHandheldName(const std::string& name);
    int32_t GetData();
    int SendData();
    bool ImportData(int32_t planNo);
    bool ExportData();
    void ShowTransferResult(int32_t code);
    void Wait(int ms);
    std::filesystem::path ZuziFile(const std::string& name) const;
    bool WriteHandheld(const std::string& name, const std::string& utf8);

    bool manual_;
    bool autoRun_ = false;
    bool busy_ = false;
    int state_ = -1;
    std::filesystem::path programFolder_;
    TSyncTiming timing_;
    std::string pdaGuid_, pdaId_, pdaName_, currentBedrift_;
    bool includeNorm_ = false;
    int32_t startYear_ = 0, endYear_ = 0;
    std::vector<std::string> errorList_;
    // The run's import failure (0 none, 102 an import, 103 a fetch) and what the failed imports
    // had in common: pdabridge's norm-version answer, a working copy without changes.
    int importFailure_ = 0;
    bool normVersionDiffers_ = false;
    bool nothingToImport_ = true;
    std::vector<std::pair<std::string, TBedriftsdata>> bedrifter_;
    std::vector<std::string> memoLines_; // newest first
    // A tray run's boxes (title, text), for its end; whether pdabridge asked a question the tray
    // run could not put to anyone; the identity reads that failed.
    std::vector<std::pair<std::string, std::string>> notices_;
    bool questionUnanswered_ = false;
    int identityReadFailures_ = 0;

    std::unique_ptr<TRapi> rapi_;
    std::unique_ptr<TdtmMain> dtm_;
    std::unique_ptr<THandheldLinkRows> linkRows_;
    std::unique_ptr<TPdaBridgeBinding> bridge_;
    TfrmProgress* progressWindow_ = nullptr;
    std::unique_ptr<TExtractionWindow> extractionProgress_;
    std::unique_ptr<TfrmUdtraek> udtraek_;

    QLabel* lblStatus_;
    QLabel* lblPDAID_;
    QPlainTextEdit* memo_;
    QProgressBar* progress_;
    QProgressBar* distraction_;
    QCheckBox* cbHent_;
    QCheckBox* cbSend_;
    QPushButton* btnDoIt_;
    QTimer* timer_;
};

} // namespace kv::pocksync
