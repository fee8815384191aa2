#pragma once
#include <string>
#include <string_view>

namespace Development::Managers {

// The comma-separated list of owned display names kept in the preference store.
namespace OwnedItemsList {
// Pieces of the text split at ",".
int Count(std::string_view list);
// Every occurrence of `name` removed, each ",," left collapsed into ",", commas trimmed at both ends.
std::string Remove(std::string list, std::string_view name);
}  // namespace OwnedItemsList

}  // namespace Development::Managers
