// The pdabridge verb of kvhost.
#include "tools/kvhost/pdabridge_client.h"

#include "platform/code_page.h"
#include "platform/dynamic_library.h"
#include "platform/number_text.h"
#include "transfer/pdabridge/pdabridge_abi.h"

#include <cstring>
#include <deque>
#include <fstream>
#include <memory>

namespace kv::kvhost {

namespace {

// The callbacks carry no context: one call at a time in this process.
std::ostream* output = nullptr;
// Filled from the --answers file before the call and used up from the front by OnBox.
// PdaBridgeMain clears it first, so lines left by an earlier run answer no box of the next.
std::deque<std::string> answers;

int Usage(std::ostream& err) {
    err << "Brug: kvhost pdabridge LIB --user U --member M --flags F --plan N [--answers FIL] "
           "[--msglen N] [--no-msg-callback]\n";
    return 2;
}

int Fail(std::ostream& err, const std::string& text) {
    err << "FEJL: " << text << "\n";
    return 2;
}

// A null text, such as the second button of a box with one button, becomes an empty string, which
// OnBox takes as "no such button".
std::string Text(const char* cp1252) {
    return cp1252 == nullptr ? std::string() : Cp1252ToUtf8(cp1252);
}

// Answers 1 or 2. With the buttons Ja and Nej, the lines "2" and "Nej" give 2; another line, even
// "nej", gives 1, as does an exhausted file.
int32_t OnBox(const char* caption, const char* text, const char* button1, const char* button2, int32_t,
              int32_t, int32_t, int32_t) {
    const std::string one = Text(button1), two = Text(button2);
    int32_t answer = 1;
    if (!answers.empty()) {
        const std::string given = answers.front();
        answers.pop_front();
        // Without the test for an empty second button, a blank line would match a button that is
        // not there and answer 2.
        answer = (given == "2" || (!two.empty() && given == two)) ? 2 : 1;
    }
    *output << "Boks: " << Text(caption) << " | " << Text(text) << " | " << one
            << (two.empty() ? "" : "/" + two) << " -> " << (answer == 1 ? one : two) << "\n";
    return answer;
}

void OnLog(const char* text, int32_t level) {
    *output << level << "\t" << Text(text) << "\n";
}

void OnProgress(const char*, int32_t, int32_t) {}

// The cut comes after the conversion, so it counts Windows-1252 bytes: 200 times "ø" is 400 bytes
// in UTF-8 but 200 here and stays whole. At most 255 bytes also keeps the length within its one
// byte.
kv_short_string ShortString(const std::string& utf8) {
    kv_short_string s{};
    const std::string bytes = Utf8ToCp1252(utf8).substr(0, 255);
    s.length = static_cast<uint8_t>(bytes.size());
    std::memcpy(s.text, bytes.data(), bytes.size());
    return s;
}

} // namespace

int PdaBridgeMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty())
        return Usage(err);
    std::string path = args[0];
    // By the loader's rules a name without a slash is looked for in the library search path, not
    // in the current folder.
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    std::string user, member, answersFile;
    int32_t flags = 0, plan = 0, msgLen = 255;
    bool withMsgCallback = true;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--no-msg-callback") {
            withMsgCallback = false;
            continue;
        }
        if (i + 1 >= args.size())
            return Usage(err);
        const std::string& value = args[++i];
        // The number options sit in the last condition, which is true on failure: "--msglen 256"
        // parses but is out of range, and an unknown option ends in the plain true.
        if (option == "--user")
            user = value;
        else if (option == "--member")
            member = value;
        else if (option == "--answers")
            answersFile = value;
        else if (option == "--flags"    ? !TryStrToInt(value, flags)
                 : option == "--plan"   ? !TryStrToInt(value, plan)
                 : option == "--msglen" ? !TryStrToInt(value, msgLen) || msgLen < 0 || msgLen > 255
                                        : true)
            return Usage(err);
    }
    answers.clear();
    if (!answersFile.empty()) {
        std::ifstream in(answersFile);
        if (!in)
            return Fail(err, "kan ikke læse " + answersFile);
        // Blank lines are kept, since each one uses up a box. A trailing CR is dropped, otherwise
        // "Nej\r" would not match the button.
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            answers.push_back(line);
        }
    }

    std::string error;
    std::unique_ptr<TDynamicLibrary> library = TDynamicLibrary::Open(path, error);
    if (!library)
        return Fail(err, error);
    auto addMsg = library->Bind<kv_AddCallBackMsg>("AddCallBackMsg");
    auto addLog = library->Bind<kv_AddCallBackLog>("AddCallBackLog");
    auto addSP = library->Bind<kv_AddCallBackSP>("AddCallBackSP");
    auto pdaToMark = library->Bind<kv_PDAtoMark>("PDAtoMark");
    for (auto [bound, name] :
         {std::pair{addMsg != nullptr, "AddCallBackMsg"}, std::pair{addLog != nullptr, "AddCallBackLog"},
          std::pair{addSP != nullptr, "AddCallBackSP"}, std::pair{pdaToMark != nullptr, "PDAtoMark"}})
        if (!bound)
            return Fail(err, std::string("Eksporten ") + name + " mangler i " + path);

    // Set before the callbacks are registered, because they write through it without a check.
    output = &out;
    addMsg(withMsgCallback ? &OnBox : nullptr);
    addLog(&OnLog);
    addSP(&OnProgress);
    const kv_short_string u = ShortString(user), m = ShortString(member);
    kv_short_string msg{};
    const int32_t code = pdaToMark(&u, &m, flags, plan, &msg, msgLen);
    out << "Resultat: " << code << "\n";
    out << "Msg: " << Cp1252ToUtf8(std::string_view(msg.text, msg.length)) << "\n";
    // The host frees the library after the call, as the synchroniser does.
    library.reset();
    // Cleared after the library is gone, so a line logged while it unloads still has a stream.
    output = nullptr;
    // The library's own result is printed but does not change the exit code.
    return 0;
}

} // namespace kv::kvhost
