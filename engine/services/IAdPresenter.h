#pragma once

namespace Engine {

class ShowingAd;

// The window front-end of the simulated advertisements. While an advertisement is presented
// the front-end draws it every frame from the ShowingAd's state and passes the player's
// clicks to ShowingAd::Click and ShowingAd::Close. Without a presenter (headless) an
// advertisement plays to its end by itself and closes.
class IAdPresenter {
public:
    virtual ~IAdPresenter() = default;
    virtual void Present(ShowingAd& ad) = 0;
    virtual void Dismiss(ShowingAd& ad) = 0;
};

}  // namespace Engine
