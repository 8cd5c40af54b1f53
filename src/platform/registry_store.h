#pragma once
// The text store behind RegistryRead, exposed for tests and for the README's examples.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvik::platform {

// "HKEY_CURRENT_USER" or "HKCU" ... to the root number; nullopt for other names.
std::optional<uint32_t> RegistryRootFromName(std::string_view name);
// Looks a value up in the text of a store; an empty value name is the key's default ("@").
std::optional<std::string> RegistryLookup(std::string_view storeText, uint32_t root, std::string_view subKey,
                                          std::string_view valueName);

}  // namespace zarvik::platform
