// A stand-in for pdabridge.so in the synchroniser's tests: PDAtoMark answers what the test wrote
// and notes how it was called. The callbacks are taken and never called.
//
//   KV_PDABRIDGE_SCRIPT   a file of answers, one a line, "<code>" or "<code> <message>"; call n
//                         takes line n, a call past the last line answers -1 (done)
//   <script>.log          each call appends "<user> <member> <flags> <plan>" (this file's lines
//                         count the calls, as the host unloads the library after each one)
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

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

} // namespace

KV_DOUBLE_EXPORT PdaMsgCallback AddCallBackMsg(PdaMsgCallback callback) {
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
    std::ofstream(log, std::ios::binary | std::ios::app)
        << Text(user) << ' ' << Text(member) << ' ' << flags << ' ' << planNo << '\n';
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
