// How much an archive may unpack: a bound on what a small archive can write, so that a restore or
// an import never fills the disk from a few packed bytes (a highly compressed "bomb").
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// Real data (databases, ini files, texts) packs far less than this; beyond it the archive is
// refused whatever the free space.
inline constexpr uint64_t MaxUnpackRatio = 100;
// What any archive may unpack whatever its packed size, so that a nearly empty database packed
// into a few bytes is still taken.
inline constexpr uint64_t UnpackAllowance = 10 * 1024 * 1024;

// Whether an archive of packedBytes may unpack into unpackedBytes.
bool UnpackWithinBound(uint64_t packedBytes, uint64_t unpackedBytes);

// The refusal the user reads, naming the archive.
std::string UnpackBoundText(const std::string& archiveName, uint64_t packedBytes, uint64_t unpackedBytes);

} // namespace kv
