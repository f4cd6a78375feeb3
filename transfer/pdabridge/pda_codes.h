// The flags and result codes of a PDAtoMark run.
#pragma once

#include <cstdint>

namespace kv {

inline constexpr int32_t PDA_FLAG_LNORM_XML = 1;
inline constexpr int32_t PDA_FLAG_IMPORT = 2;
inline constexpr int32_t PDA_FLAG_NORM_CHECK = 4;

inline constexpr int32_t PDA_OK = -1;
inline constexpr int32_t PDA_USER_ABORT = -2;
inline constexpr int32_t PDA_ERROR = 0;
inline constexpr int32_t PDA_NO_MSG_CALLBACK = 850100;
inline constexpr int32_t PDA_NO_LOG_CALLBACK = 850101;
inline constexpr int32_t PDA_NO_SP_CALLBACK = 850102;
inline constexpr int32_t PDA_NO_MARK_DIR = 850200;
inline constexpr int32_t PDA_NO_TRANSFER_DB = 850201;
inline constexpr int32_t PDA_IMPORT_DECLINED = 850300;
inline constexpr int32_t PDA_NORMSET_DIFFERS = 850400;
inline constexpr int32_t PDA_HANDHELD_VERSION_OLD = 850401;
inline constexpr int32_t PDA_NORM_VERSION_OLD = 850402;
inline constexpr int32_t PDA_OPEN_NORM_VERSION_OLD = 850403;
inline constexpr int32_t PDA_NORMS_CHANGED = 850500;
inline constexpr int32_t PDA_OPEN_NORM_VERSION_DIFFERS = 850501;
inline constexpr int32_t PDA_NORM_VERSION_DIFFERS = 850502;
// The norm check's codes for norms that changed: each comes with a fresh Lnorm.xml.
inline constexpr int32_t PDA_NORMS_CHANGED_FIRST = 850500;
inline constexpr int32_t PDA_NORMS_CHANGED_LAST = 850599;
inline constexpr int32_t PDA_NORM_DATA_ERROR = 850600;

} // namespace kv
