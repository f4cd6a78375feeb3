/*
 * Turns the argument list into values in numbered slots and hands them to the derived class. Parse
 * walks the arguments once, with expect as its state: 0 between arguments, otherwise the slot that
 * waits for a value. Option letters go to HandleOption at once, while HandleValue is called only
 * after the whole list was accepted. Error records the message and the stop that ends the walk.
 */
#include "menudb/console/console_parameter.h"

#include <exception>

#include "framework/core/translate.h"

namespace kv {

TParameter::TParameter(int slotCount, std::string usage) : slots_(slotCount + 1), usage_(std::move(usage)) {
    // Index 0 holds no value, since 0 is HandleOption's answer for a letter without one; the
    // program's slots start at 1.
    slots_[0].Taken = true;
}

// stop_ is private, so an override has to call this one to end the parsing. A later message
// replaces an earlier one.
void TParameter::Error(int kind, bool stop, const std::string& text) {
    messageKind_ = kind;
    stop_ = stop;
    if (kind == mkParameterError) {
        message_ = Translate("¤0 Parameterfejl: " + text + "\r\n" + usage_);
    } else {
        message_ = Translate("¤0 " + text);
    }
}

// An override must advance pos as well: Parse repeats until pos reaches the end of the group. A
// slot it answers must lie within the slot count, as Parse uses it as an index unchecked.
int TParameter::HandleOption(const std::string&, size_t& pos) {
    ++pos;
    return 0;
}

void TParameter::HandleValue(int, const std::string&) {}

void TParameter::NoArguments() {
    Error(mkInformation, true, usage_);
}

bool TParameter::Parse(const std::vector<std::string>& arguments) {
    messageKind_ = mkNone;
    if (arguments.empty()) {
        NoArguments();
        return !stop_;
    }
    const int slotCount = static_cast<int>(slots_.size()) - 1;
    try {
        int expect = 0;
        for (const std::string& arg : arguments) {
            if (expect == 0) {
                if (arg.empty()) {
                    Error(mkParameterError, true, "Ulovlig parameter");
                    return false;
                }
                if (arg[0] != '-') {
                    for (int s = 1; s <= slotCount && expect == 0; ++s) {
                        if (slots_[s].Value.empty())
                            expect = s;
                    }
                    if (expect == 0) {
                        Error(mkParameterError, true, "For mange parametre");
                        return false;
                    }
                }
            }
            if (expect == 0) {
                if (arg.size() < 2) {
                    Error(mkParameterError, true, "Ulovlig parameter");
                    return false;
                }
                size_t pos = 1;
                while (pos < arg.size()) {
                    expect = HandleOption(arg, pos);
                    if (stop_)
                        return false;
                    if (expect > 0) {
                        std::string rest = arg.substr(pos);
                        // AssignValue sets expect to 0 once it has a value, so the index is kept
                        // for marking the slot. In "-lx.log" the rest is "x.log"; in "-al" it is
                        // empty and expect stays set for the next argument.
                        int slot = expect;
                        AssignValue(expect, rest);
                        // A joined value is the option's value like a separate one.
                        if (!rest.empty())
                            slots_[slot].Seen = true;
                        break;
                    }
                }
            } else {
                // A waiting option takes the argument whatever it begins with, a "-" included.
                slots_[expect].Seen = true;
                if (slots_[expect].Taken)
                    AssignValue(expect, arg);
                else
                    StoreValue(expect, arg);
            }
            if (stop_)
                return false;
        }
        if (expect != 0) {
            Error(mkParameterError, true, "Ulovlig parameter");
            return false;
        }
        // Values arrive in slot order, not in the order typed, and an Error from one of them keeps
        // back the rest.
        for (int s = 1; s <= slotCount && !stop_; ++s) {
            if (slots_[s].Seen)
                HandleValue(s, slots_[s].Value);
        }
    } catch (const std::exception& e) {
        Error(mkParameterError, true, e.what());
    }
    return !stop_;
}

// The first call claims the slot for its option and moves a plain value found there to the next
// unclaimed slot. A later call brings the separate value or, for a repeated option, replaces the
// earlier one. slot becomes 0 only when a value was stored; otherwise it keeps waiting.
void TParameter::AssignValue(int& slot, const std::string& value) {
    Slot& target = slots_[slot];
    if (target.Taken) {
        if (!value.empty()) {
            target.Value = value;
            slot = 0;
        }
        return;
    }
    target.Taken = true;
    std::string carried = std::move(target.Value);
    target.Value = value;
    for (size_t s = slot + 1; s < slots_.size() && !carried.empty(); ++s) {
        if (!slots_[s].Taken)
            std::swap(slots_[s].Value, carried);
    }
    if (!carried.empty()) {
        Error(mkParameterError, true, "For mange parametre");
        return;
    }
    if (!target.Value.empty())
        slot = 0;
}

void TParameter::StoreValue(int& slot, const std::string& value) {
    for (size_t s = slot; s < slots_.size(); ++s) {
        if (slots_[s].Value.empty()) {
            slots_[s].Value = value;
            slot = 0;
            return;
        }
    }
    Error(mkParameterError, true, "For mange parametre");
    slot = 0;
}

} // namespace kv
