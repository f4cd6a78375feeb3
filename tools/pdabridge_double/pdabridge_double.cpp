// A stand-in for pdabridge.so in the synchroniser's tests: PDAtoMark answers what the test wrote
// and notes how it was called; it asks the host's message box only when told to.
//
//   KV_PDABRIDGE_SCRIPT   a file of answers, one a line, "<code>" or "<code> <message>"; call n
//                         takes line n, a call past the last line answers -1 (done)
//   <script>.log          each call appends "<user> <member> <flags> <plan>" (this file's lines
//                         count the calls, as the host unloads the library after each one)
//   KV_PDABRIDGE_ASK      "<caption>|<text>|<button 1>|<button 2>": each call first shows that box
//                         through the message callback, and its log line ends " asked <answer>"
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "transfer/pdabridge/pdabridge_abi.h"

#define KV_DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string Text(const kv_short_string* s) {
    return s == nullptr ? std::string() : std::string(s->text, s->length);
}

std::string Line(const std::string& file, std::size_t index) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    for (std::size_t i = 0; std::getline(in, line); ++i) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (i == index)
            return line;
    }
    return {};
}

std::size_t LineCount(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);)
        ++count;
    return count;
}

PdaMsgCallback hostBox = nullptr;

// The four parts of KV_PDABRIDGE_ASK; empty when it is not set.
std::vector<std::string> Question() {
    const char* ask = std::getenv("KV_PDABRIDGE_ASK");
    std::vector<std::string> parts;
    if (ask == nullptr)
        return parts;
    std::string rest = ask;
    for (std::size_t bar; (bar = rest.find('|')) != std::string::npos; rest.erase(0, bar + 1))
        parts.push_back(rest.substr(0, bar));
    parts.push_back(rest);
    parts.resize(4);
    return parts;
}

} // namespace

KV_DOUBLE_EXPORT PdaMsgCallback AddCallBackMsg(PdaMsgCallback callback) {
    hostBox = callback;
    return callback;
}
KV_DOUBLE_EXPORT PdaLogCallback AddCallBackLog(PdaLogCallback callback) {
    return callback;
}
KV_DOUBLE_EXPORT PdaProgressCallback AddCallBackSP(PdaProgressCallback callback) {
    return callback;
}

KV_DOUBLE_EXPORT int32_t PDAtoMark(const kv_short_string* user, const kv_short_string* member, int32_t flags,
                                   int32_t planNo, kv_short_string* msg, int32_t msgLen) {
    const char* script = std::getenv("KV_PDABRIDGE_SCRIPT");
    if (script == nullptr)
        return 0;
    const std::string log = std::string(script) + ".log";
    const std::string answer = Line(script, LineCount(log));
    std::string asked;
    if (const std::vector<std::string> question = Question(); !question.empty() && hostBox != nullptr)
        asked = " asked " +
                std::to_string(hostBox(question[0].c_str(), question[1].c_str(), question[2].c_str(),
                                       question[3].empty() ? nullptr : question[3].c_str(), 0, 1, 2, 0));
    std::ofstream(log, std::ios::binary | std::ios::app)
        << Text(user) << ' ' << Text(member) << ' ' << flags << ' ' << planNo << asked << '\n';
    if (answer.empty())
        return -1;
    const std::size_t space = answer.find(' ');
    if (msg != nullptr && space != std::string::npos) {
        const std::string text = answer.substr(space + 1);
        const std::size_t length =
            std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(msgLen, 0)));
        std::memcpy(msg->text, text.data(), std::min<std::size_t>(length, sizeof msg->text));
        msg->length = static_cast<uint8_t>(std::min<std::size_t>(length, sizeof msg->text));
    }
    return static_cast<int32_t>(std::strtol(answer.c_str(), nullptr, 10));
}
