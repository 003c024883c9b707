#pragma once

#include <cstdint>
#include <string_view>

// Protocol constants of the ADB wire protocol.
namespace ADBConstants {

inline constexpr int headerSize = 24;
inline constexpr uint32_t versionV1 = 0x01000000;
// The version from which peers may leave the payload checksum at 0.
inline constexpr uint32_t versionV2 = 0x01000001;
inline constexpr uint32_t maxPayloadV1 = 4096;
inline constexpr uint32_t maxPayloadV2 = 0x100000;
inline constexpr uint32_t authTypeToken = 1;
inline constexpr uint32_t authTypeSignature = 2;
inline constexpr uint32_t authTypeRSAPublicKey = 3;
inline constexpr std::string_view defaultHostFeatures
    = "host::features=shell_v2,cmd,stat_v2,ls_v2,fixed_push_mkdir,sendrecv_v2,sendrecv_v2_lz4,sendrecv_v2_"
      "brotli";

} // namespace ADBConstants
