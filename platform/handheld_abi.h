// The C interface of the docked handheld: the remote file API (RAPI.so) and the table filter
// (adofiltr.so) of the desktop synchronisation software, with their Win32 types and codes.
#pragma once

#include <cstdint>

namespace kv::device {

using HRESULT = std::int32_t;
using BOOL = std::int32_t;
using DWORD = std::uint32_t;
using HANDLE = void*;
using WCHAR = char16_t;

inline HANDLE InvalidHandle() {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
}

// CeCreateFile's access, share, creation and attribute values.
constexpr DWORD GenericRead = 0x80000000;
constexpr DWORD GenericWrite = 0x40000000;
constexpr DWORD FileShareRead = 0x1;
constexpr DWORD FileShareWrite = 0x2;
constexpr DWORD CreateNew = 1;
constexpr DWORD CreateAlways = 2;
constexpr DWORD OpenExisting = 3;
constexpr DWORD OpenAlways = 4;
constexpr DWORD TruncateExisting = 5;
constexpr DWORD FileAttributeNormal = 0x80;
// CeGetFileSize's answer for a failure.
constexpr DWORD InvalidFileSize = 0xFFFFFFFF;

// A name on the handheld holds at most this many UTF-16 characters (a buffer of 510 with its
// terminator).
constexpr int MaxDeviceNameLength = 509;

constexpr HRESULT S_Ok = 0;
constexpr HRESULT E_Fail = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_AccessDenied = static_cast<HRESULT>(0x80070005);
constexpr HRESULT E_InvalidArg = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_FileNotFound = static_cast<HRESULT>(0x80070002);
constexpr HRESULT E_FileExists = static_cast<HRESULT>(0x80070050);
// A listed table is not in the source database.
constexpr HRESULT DB_E_NoTable = static_cast<HRESULT>(0x80040E37);
// The conversion result on which the synchroniser resets the link and tries again.
constexpr HRESULT DB_E_Retry = static_cast<HRESULT>(0x80040E19);

extern "C" {
using CeRapiInitFn = HRESULT (*)();
using CeRapiUninitFn = HRESULT (*)();
using CeCreateFileFn = HANDLE (*)(const WCHAR* fileName, DWORD desiredAccess, DWORD shareMode,
                                  void* securityAttributes, DWORD creationDisposition,
                                  DWORD flagsAndAttributes, HANDLE templateFile);
using CeReadFileFn = BOOL (*)(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead,
                              void* overlapped);
using CeWriteFileFn = BOOL (*)(HANDLE file, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten,
                               void* overlapped);
using CeCloseHandleFn = BOOL (*)(HANDLE object);
using CeDeleteFileFn = BOOL (*)(const WCHAR* fileName);
using CeGetFileSizeFn = DWORD (*)(HANDLE file, DWORD* fileSizeHigh);

// DESKTOPTODEVICE and DEVICETODESKTOP: Windows-1252 paths, the table names each followed by
// "..", a Boolean and an integer; 0 when converted.
using TableConversionFn = HRESULT (*)(const char* desktopFile, const char* tableList, BOOL sync,
                                      std::int32_t overwrite, const char* deviceFile);
}

} // namespace kv::device
