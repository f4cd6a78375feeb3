// The progress window as the extraction sees it: its captions and bars, the hourglass while it
// shows, and the "Afbryd" flag read after the window's pending events have run.
#pragma once

#include "transfer/pocksync/extraction_progress.h"

namespace kv::pocksync {

class TfrmProgress;

class TExtractionWindow : public TExtractionProgress {
public:
    explicit TExtractionWindow(TfrmProgress& window) : window_(window) {}
    ~TExtractionWindow() override;

    void Show() override;
    void Close() override;
    void SetMainText(const std::string& text) override;
    void SetDetailText(const std::string& text) override;
    void SetMainMax(int n) override;
    void SetDetailMax(int n) override;
    void SetMainPos(int n) override;
    void SetDetailPos(int n) override;
    int MainPos() const override;
    int DetailPos() const override;
    bool Cancelled() override;

private:
    TfrmProgress& window_;
    bool hourglass_ = false;
};

} // namespace kv::pocksync
