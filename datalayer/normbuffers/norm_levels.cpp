// The process-wide norm level and sources.
#include "datalayer/normbuffers/norm_levels.h"

#include <cstring>

#include "datalayer/general/text_helpers.h"
#include "datalayer/normbuffers/norm_env.h"
#include "platform/code_page.h"

namespace kv {

namespace {

// Start value of the process-wide state. The sources stand here as written, since only SetKilde
// upper-cases them.
struct TLevels {
    char level = 'L';
    std::string national = "QV";
    std::string adviser = "vejleder";
    std::string property = "ejendom";
    uint32_t generation = 0;
};

// Built on first use, so a call during another file's static initialisation still finds the start
// values in place.
TLevels& Levels() {
    static TLevels levels;
    return levels;
}

int Rank(char level) {
    switch (level) {
    case 'E':
        return 1;
    case 'V':
        return 2;
    case 'L':
        return 3;
    default:
        return 0;
    }
}

} // namespace

// The level is taken from NormEnv().UserLevel at the time of the call, so that must be set
// beforehand; a level chosen earlier through SetNiveau is lost.
void SetKilde(const std::string& national, const std::string& adviser, const std::string& property) {
    TLevels& l = Levels();
    l.national = AnsiUpperCase(national);
    l.adviser = AnsiUpperCase(adviser);
    l.property = AnsiUpperCase(property);
    l.level = NormEnv().UserLevel;
    ++l.generation;
}

std::string GetKilde(char level) {
    switch (level) {
    case 'E':
        return Levels().property;
    case 'L':
        return Levels().national;
    case 'V':
        return Levels().adviser;
    default:
        return {};
    }
}

std::string PadKilde(const std::string& source) {
    if (source.size() >= 8)
        return source;
    return source + std::string(8 - source.size(), ' ');
}

// The generation grows even when the level stays the same, which costs caches a refresh but never
// leaves a stale answer.
void SetNiveau(char level) {
    Levels().level = level;
    ++Levels().generation;
}

char GetNiveau() {
    return Levels().level;
}

// An unknown letter ranks below E: 'X' against 'E' gives -1, while 'X' against 'Y' gives 0.
int CompareNiveau(char a, char b) {
    const int ra = Rank(a), rb = Rank(b);
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

bool IsKilde(char level, std::string_view text) {
    // GetKilde returns an empty source for an unknown letter, so without this test an empty text
    // would match it.
    if (Rank(level) == 0)
        return false;
    return AnsiSameText(std::string(text), GetKilde(level));
}

bool StrEquals(std::string_view a, std::string_view b) {
    return a == b;
}

int32_t DatoToHostAar(const TDateRec& date) {
    return date.month <= 7 ? date.year : date.year + 1;
}

// Copied bytewise because the offset need not be aligned for an int32_t; the caller must keep
// offset + 4 within the record.
int32_t GetIntFelt(const void* rec, int32_t offset) {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(rec) + offset, sizeof v);
    return v;
}

TDateRec GetDatoFelt(const void* rec, int32_t offset) {
    TDateRec d;
    std::memcpy(&d, static_cast<const uint8_t*>(rec) + offset, sizeof d);
    return d;
}

uint32_t NormLevelGeneration() {
    return Levels().generation;
}

void ResetNormLevels() {
    // The counter is carried over the reset. Starting again at 0 could bring back a number that a
    // cache has already seen.
    const uint32_t next = Levels().generation + 1;
    Levels() = TLevels{};
    Levels().generation = next;
}

} // namespace kv
