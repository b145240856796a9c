// Deployment settings: the addresses and keys a build is made for. Their values come from CMake
// cache variables and are compiled into the same object library as the pages built for them
// (settings.cpp.in), so an executable's security policy always matches its pages.
#pragma once

#include <span>

namespace bw::config::settings {

extern const char* const kAppIdentifier;
extern const char* const kCdnOrigin;
extern const char* const kAssetMirrorOrigin;
extern const char* const kStatsOrigin;
extern const char* const kIpcOrigin;
extern const std::span<const char* const> kUpdateEndpoints;
extern const char* const kUpdatePublicKey;

}  // namespace bw::config::settings
