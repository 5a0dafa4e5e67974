#pragma once

#include <cstdint>

// The engine's version, fixed when it is built.

inline constexpr const char *VERSION_NAME = "Nivra";
inline constexpr int64_t VERSION_MAJOR = 4;
inline constexpr int64_t VERSION_MINOR = 7;
inline constexpr int64_t VERSION_PATCH = 2;
// Major, minor and patch one byte each, major highest, so that versions
// compare as numbers.
inline constexpr int64_t VERSION_HEX = (VERSION_MAJOR << 16) | (VERSION_MINOR << 8) | VERSION_PATCH;
inline constexpr const char *VERSION_STATUS = "stable";
inline constexpr const char *VERSION_BUILD = "official";
// The source revision the build was made from; empty when it has none.
inline constexpr const char *VERSION_HASH = "";
inline constexpr int64_t VERSION_TIMESTAMP = 0;
