/*
 * Holds the number conversions that perks share and the two repository lookups their constructors
 * use.
 */
#include "Perks/Perk.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "Perks/Repository/PerkAvailableRepository.h"
#include "Perks/Repository/PerkValueRepository.h"

namespace Development::Perks {

int Perk::TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    // INT_MAX becomes 2147483648 as a float, one more than an int holds, so equality must saturate
    // too; casting that value would be undefined.
    if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

int Perk::SaturatingAdd(int a, int b) {
    // The sum of two ints fits in 64 bits, so it can be compared with the limits before narrowing.
    const int64_t sum = static_cast<int64_t>(a) + b;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

// In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
int Perk::RoundToInt(float value) { return TruncateToInt(std::nearbyint(value)); }

void Perk::SetAvailableState() {
    const auto* repository = Repository::PerkAvailableRepository::Instance();
    isAvailable = repository ? repository->GetPerkAvailable(*this) : false;
}

float Perk::GetPerkValue() const {
    const auto* repository = Repository::PerkValueRepository::Instance();
    return repository ? repository->GetPerkValue(*this) : 0.0f;
}

}  // namespace Development::Perks
