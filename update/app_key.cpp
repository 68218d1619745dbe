/*
 * Joins vendor, category, model, type code and flag with underscores into a key, or returns "NULL"
 * when the version is zero.
 */
#include "update/app_key.h"

namespace korvane::update {

std::string MakeAppKey(const device::UpdateIdentity& identity) {
    if (identity.version == 0) {
        return "NULL";
    }
    return identity.vendor + "_" + std::to_string(identity.category) + "_" + identity.model + "_" +
           identity.typeCode + "_" + std::to_string(identity.flag);
}

}  // namespace korvane::update
