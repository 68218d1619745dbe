// One answer of the update service, as the settings window lists it.
#pragma once

#include <cstdint>
#include <string>

namespace korvane::update {

// `state` values. A query that got no usable answer leaves the state at kStateNotSet; the
// update flow puts its own provisional state there.
inline constexpr int32_t kStateNotSet = 0;
inline constexpr int32_t kStateNewer = 1;    // the service offers a newer version
inline constexpr int32_t kStateCurrent = 7;  // the installed version is current

// The name of a query whose request never reached the service.
inline constexpr const char* kNoLinkServer = "NO_LINK_SERVER";

// Texts are UTF-8.
struct UpdateInfo {
    int32_t state = kStateNotSet;
    int32_t device_id = 0;
    std::string name;
    // "V0104" (firmware, hexadecimal) or "V2302" (the program, decimal).
    std::string installedText;
    std::string versionName;
    // "V" + the offered version text for firmware; the version name for the program.
    std::string offeredText;
    // Where the update can be fetched.
    std::string path;

    bool operator==(const UpdateInfo&) const = default;
};

}  // namespace korvane::update
