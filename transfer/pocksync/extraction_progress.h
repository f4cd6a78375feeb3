// What the extraction shows while it runs: the progress window's operations, which the program
// fills with its window (tests with their own), so that the engine links no widgets.
#pragma once

#include <string>

namespace kv::pocksync {

class TExtractionProgress {
public:
    virtual ~TExtractionProgress() = default;

    virtual void Show() = 0;
    virtual void Close() = 0;
    virtual void SetMainText(const std::string& text) = 0;
    virtual void SetDetailText(const std::string& text) = 0;
    virtual void SetMainMax(int n) = 0;
    virtual void SetDetailMax(int n) = 0;
    virtual void SetMainPos(int n) = 0;
    virtual void SetDetailPos(int n) = 0;
    virtual int MainPos() const = 0;
    virtual int DetailPos() const = 0;
    // Processes pending window messages; true once the user has pressed "Afbryd".
    virtual bool Cancelled() = 0;
};

} // namespace kv::pocksync
