#pragma once
#include <string_view>

namespace Development::Ads {

// The placements under which the game shows rewarded advertisements. They only label the
// analytics reports; every placement shows the same rewarded unit.
struct AdPlacements {
    static constexpr const char* Respawn = "ad_respawn";          // continue after a death
    static constexpr const char* DoubleReward = "get_x2_reward";  // the match reward doubled
    static constexpr const char* MenuSoftCoins = "main_menu_soft";
    static constexpr const char* MenuHardCoins = "main_menu_hard";
    static constexpr const char* ShopSoftCoins = "shop_soft";  // the coins panels of the shops
    static constexpr const char* ShopHardCoins = "shop_hard";

    // What the player gets for watching, in words, for the waiting panel; empty for a placement
    // the game does not know.
    static std::string_view Purpose(std::string_view placement) {
        if (placement == Respawn) return "Продолжить бой";
        if (placement == DoubleReward) return "Удвоить награду";
        if (placement == MenuSoftCoins || placement == ShopSoftCoins) return "Монеты за просмотр";
        if (placement == MenuHardCoins || placement == ShopHardCoins) return "Кристаллы за просмотр";
        return {};
    }
};

}  // namespace Development::Ads
