/*
 * Carries a message from its caller to the log and the console, and keeps the flags that decide
 * the exit code. The Fmt routines translate, format and place the text, the Show routines put the
 * label before it, and Emit hands it to the installed hook, which in a console run is
 * ConsoleOutput. That one appends the text unwrapped to the log and then lays it out for the
 * console. The state and the hook are shared by the whole process, so a run sets both before its
 * first message.
 */
#include "menudb/console/console_output.h"

#include <cstdio>
#include <iostream>

#include "datalayer/general/user_message_hooks.h"
#include "framework/core/translate.h"
#include "platform/code_page.h"

namespace kv {

namespace {

constexpr const char* CrLf = "\r\n";
constexpr size_t LabelLineWidth = 70;
constexpr size_t WrapWidth = 79;

TConsoleOutputHook& Hook() {
    static TConsoleOutputHook hook;
    return hook;
}

// An error is recorded before anything tries to show it, so the exit code is 1 even if the output
// fails. The hook must be in place before MessageHooks().error leads to ShowFejl: without a hook
// the two would call each other without end.
void Emit(const std::string& text, int kind) {
    if (kind == cmkError)
        ConsoleState().ErrorShown = true;
    if (Hook()) {
        Hook()(text, kind);
    } else if (kind == cmkError) {
        MessageHooks().error(text);
    }
}

// The UTF-8 text split into its characters.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        // The lead byte tells the length: "æ" is two bytes and becomes one element. A stray
        // continuation byte counts as one character, and a sequence cut off at the end gives the
        // bytes that are left.
        size_t n = 1;
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// A message fits the label's line when nothing but blanks follows column 70 and no line break
// comes within the first 70 characters.
bool FitsOneLine(const std::vector<std::string>& chars) {
    for (size_t i = 0; i < chars.size(); ++i) {
        if (i < LabelLineWidth && (chars[i] == "\r" || chars[i] == "\n"))
            return false;
        if (i >= LabelLineWidth && chars[i] != " ")
            return false;
    }
    return true;
}

// The 70 columns leave out the label, which takes 10 more: a text of 70 characters stays beside
// it, one of 71 starts on the row below. With the program path, the path stands beside the label
// and the text follows after an empty row.
void FormatAndShow(void (*show)(const std::string&), const std::string& fmt,
                   const std::vector<FormatArg>& args, bool withProgramPath) {
    std::string text = Format(Translate("¤0 " + fmt), args);
    if (withProgramPath) {
        text = ConsoleState().ProgramPath + CrLf + CrLf + text;
    } else if (FitsOneLine(Characters(text))) {
        text = TrimRight(text);
    } else {
        text = CrLf + text;
    }
    show(text);
}

void ShowLabelled(const char* label, const std::string& text, int kind) {
    Emit(Format(Translate(label), {text}), kind);
}

bool AppendToLog(const std::string& text) {
    std::FILE* file = std::fopen(ConsoleState().LogFileName.c_str(), "abe");
    if (!file)
        return false;
    std::string bytes = Utf8ToCp1252(text) + CrLf;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The calls stand before "&& ok" so that the flush and the close run even after a short write.
    ok = std::fflush(file) == 0 && ok;
    return std::fclose(file) == 0 && ok;
}

void WarnLogFailed() {
    AdvarselFmt("Den specificerede logfil (%s) kunne ikke aabnes.", {ConsoleState().LogFileName}, true);
}

} // namespace

TConsoleState& ConsoleState() {
    static TConsoleState state;
    return state;
}

void ResetConsoleState() {
    ConsoleState() = TConsoleState();
    Hook() = nullptr;
}

void SetConsoleOutputHook(TConsoleOutputHook hook) {
    Hook() = std::move(hook);
}

void ShowFejl(const std::string& text) {
    ShowLabelled("¤0 FEJL:     %0:s", text, cmkError);
}

void ShowAdvarsel(const std::string& text) {
    ShowLabelled("¤0 ADVARSEL: %0:s", text, cmkWarning);
}

void ShowInfo(const std::string& text) {
    ShowLabelled("¤0 INFO:     %0:s", text, cmkInformation);
}

void FejlFmt(const std::string& fmt, const std::vector<FormatArg>& args, bool withProgramPath) {
    FormatAndShow(ShowFejl, fmt, args, withProgramPath);
}

void AdvarselFmt(const std::string& fmt, const std::vector<FormatArg>& args, bool withProgramPath) {
    FormatAndShow(ShowAdvarsel, fmt, args, withProgramPath);
}

void InfoFmt(const std::string& fmt, const std::vector<FormatArg>& args, bool withProgramPath) {
    FormatAndShow(ShowInfo, fmt, args, withProgramPath);
}

// Goes out without a label and does not set ErrorShown; exit code 2 depends on ParameterError,
// which the caller sets.
void ParamMsg(const std::string& text) {
    Emit(text, cmkParameter);
}

void ConsoleOutput(const std::string& text, int kind) {
    TConsoleState& state = ConsoleState();
    if (state.LogOn && !AppendToLog(text)) {
        // Warned of once; this message and every later one go to the console alone.
        state.LogOn = false;
        state.Verbose = true;
        // The warning comes back through this routine, so LogOn must be off by now or the log
        // would fail again without end. It reaches the console ahead of the message that met the
        // failure.
        WarnLogFailed();
    }
    if (state.ConsoleMode && (state.Verbose || kind == cmkError) && state.Output) {
        *state.Output << ConsoleLayout(text);
        // Flushed at once, so that a failed write shows in the check below and not at some later
        // message.
        state.Output->flush();
        if (!*state.Output) {
            // A reader that went away (a closed pipe): the run goes on to its end, giving back
            // what it holds, with an error line where it can still be read.
            state.Output = nullptr;
            state.ErrorShown = true;
            const std::string line =
                Format(Translate("¤0 FEJL:     %0:s"), {std::string("Udskriften kunne ikke skrives")});
            std::cerr << ConsoleLayout(line);
            if (state.LogOn) {
                AppendToLog(line);
            }
        }
    }
}

std::string ConsoleLayout(const std::string& text) {
    std::string out;
    auto writeLine = [&out](const std::string& line) { out += TrimRight(line) + "\n"; };
    std::vector<std::string> chars = Characters(text);
    std::vector<std::vector<std::string>> lines(1);
    for (size_t i = 0; i < chars.size(); ++i) {
        const std::string& c = chars[i];
        if (c == "\r" || c == "\n") {
            // Two different break characters in a row make one break, two alike make two: "\n\n"
            // leaves an empty line between.
            if (i + 1 < chars.size() && chars[i + 1] != c && (chars[i + 1] == "\r" || chars[i + 1] == "\n"))
                ++i;
            lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    // line holds the words already placed, word the one being read. With four words of 20 letters,
    // line has 63 characters after the third; the 18th letter of the fourth finds 63 + 17 = 80,
    // over 79, so line is written and the word goes on in the next row.
    for (const auto& lineChars : lines) {
        std::string line, word;
        size_t lineLen = 0, wordLen = 0;
        for (const std::string& c : lineChars) {
            if (c == " ") {
                line += word;
                lineLen += wordLen;
                if (lineLen <= WrapWidth) {
                    line += ' ';
                    ++lineLen;
                }
                word.clear();
                wordLen = 0;
                continue;
            }
            // The word goes on to the next line; one longer than a line stays whole there.
            if (lineLen + wordLen > WrapWidth && !TrimRight(line).empty()) {
                writeLine(line);
                line.clear();
                lineLen = 0;
            }
            word += c;
            ++wordLen;
        }
        // wordLen now includes the last character, which the check in the loop had not yet
        // counted, hence the one more: a label of 10 and a text of 70 stay on one row of 80.
        if (lineLen + wordLen > WrapWidth + 1 && !TrimRight(line).empty()) {
            writeLine(line);
            writeLine(word);
        } else {
            writeLine(line + word);
        }
    }
    return out;
}

int ConsoleExitCode() {
    if (ConsoleState().ParameterError)
        return 2;
    return ConsoleState().ErrorShown ? 1 : 0;
}

} // namespace kv
