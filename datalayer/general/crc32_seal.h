// CRC-32 and the seal that start and stop files carry in section [Checksum], key Value.
//
// The seal is one scheme character and the CRC-32 of the whole file as 8 upper-case hexadecimal
// digits. The CRC is taken while Value holds the scheme character and "00000000", with the
// scheme's mixing word (4 bytes, least significant first) appended to the file's bytes. Every
// program that seals or checks uses the same 256 mixing words (SealMixingWord).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

// The standard reflected CRC-32 (as IEEE 802.3 and zlib) of len bytes. Raises ERangeError when
// len is 0 or more than 65536, the most a sealed file may hold.
uint32_t CRC32Buf(const void* data, size_t len);
// Continues a finished CRC over len further bytes: CRC32Continue(B, CRC32Buf(A)) = CRC32Buf(A + B).
// The same length limit as CRC32Buf.
uint32_t CRC32Continue(const void* data, size_t len, uint32_t crc);

// The mixing word of a scheme character.
uint32_t SealMixingWord(unsigned char scheme);

// fileName is a suite path. ioError is 0, or the errno of failing to open or read the file or to
// write the seal entry; the file is neither created nor sealed then. A file over 65536 bytes
// raises ERangeError.
void SealIniFile(const std::string& fileName, int& ioError);
// True when the stored seal is right. A missing, empty or "X" Value answers false with ioError 0.
// The check works on a private copy in the temporary folder; a temporary folder that cannot hold
// it (missing, read-only, full) raises EInOutError with a Danish text naming the file and the
// folder. The file is left byte for byte as it was, whatever the answer (also when an exception
// is raised).
bool CheckIniSeal(const std::string& fileName, int& ioError);

// Seals the file; true when that met no I/O error.
bool WriteIniSeal(const std::string& fileName);
// True only when the seal is right and checking met no I/O error; raises as CheckIniSeal.
bool IniSealOk(const std::string& fileName);

} // namespace kv
