// The console programs' command-line parser: option letters in groups ("-ao"), options that take
// a value in the next argument or joined to the letter ("-l fil", "-lfil"), and plain arguments
// filling the value slots in order. Each program derives its own letters.
#pragma once

#include <string>
#include <vector>

namespace kv {

class TParameter {
public:
    enum { mkNone = 0, mkInformation = 1, mkParameterError = 2 };

    TParameter(int slotCount, std::string usage);
    virtual ~TParameter() = default;

    // True when the program may go on; Message and MessageKind tell what to show.
    bool Parse(const std::vector<std::string>& arguments);

    const std::string& Message() const { return message_; }
    int MessageKind() const { return messageKind_; }
    bool Stop() const { return stop_; }
    const std::string& Usage() const { return usage_; }

    // The program frame's options: "-o", "-a" and the log file.
    bool ConsoleOption = false;
    bool AppendOption = false;
    std::string LogFile;

protected:
    // text is formatted already; a parameter error gets the usage below it.
    virtual void Error(int kind, bool stop, const std::string& text);
    // Handles the letter at arg[pos], advances pos, and answers the slot that takes the
    // option's value, or 0.
    virtual int HandleOption(const std::string& arg, size_t& pos);
    virtual void HandleValue(int slot, const std::string& value);
    virtual void NoArguments();

private:
    struct Slot {
        std::string Value;
        bool Taken = false;
        bool Seen = false;
    };
    void AssignValue(int& slot, const std::string& value);
    void StoreValue(int& slot, const std::string& value);

    std::vector<Slot> slots_;
    std::string usage_;
    std::string message_;
    int messageKind_ = mkNone;
    bool stop_ = false;
};

} // namespace kv
