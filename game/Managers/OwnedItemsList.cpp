/*
 * Edits and counts names directly in the comma-separated text, without splitting it into a
 * container.
 */
#include "Managers/OwnedItemsList.h"

namespace Development::Managers::OwnedItemsList {

int Count(std::string_view list) {
    int pieces = 1;
    for (char c : list) pieces += c == ',';
    return pieces;
}

std::string Remove(std::string list, std::string_view name) {
    // An empty name would match at every position and erase nothing, so without this check the
    // loop would never end.
    if (!name.empty())
        for (size_t at = list.find(name); at != std::string::npos; at = list.find(name, at)) list.erase(at, name.size());
    // The search resumes at the same position after an erase, so longer runs shrink too: "A,,,B"
    // becomes "A,B".
    for (size_t at = list.find(",,"); at != std::string::npos; at = list.find(",,", at)) list.erase(at, 1);
    const size_t first = list.find_first_not_of(',');
    if (first == std::string::npos) return {};
    const size_t last = list.find_last_not_of(',');
    return list.substr(first, last - first + 1);
}

}  // namespace Development::Managers::OwnedItemsList
