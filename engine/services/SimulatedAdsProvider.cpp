/*
 * Runs simulated rewarded advertisements as a queue of timed steps. A request such as a load, a
 * show or a click only changes state and queues a Pending entry; no event is raised inside the
 * request itself. PollInput later takes the entries that are due, in time order, and Deliver
 * raises their events and often queues the next step. ShowingAd has no clock or queue of its own
 * and goes back to the provider for both.
 */
#include "engine/services/SimulatedAdsProvider.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/IAdPresenter.h"

namespace Engine {

namespace {
// Keeps the advertisement draws apart from the match's draws while following the same seed.
constexpr uint64_t AdsSeedSalt = 0xad5'0000'5eedULL;
}  // namespace

// ---- ShowingAd ----

double ShowingAd::ElapsedSeconds() const {
    const double elapsed = provider->Now() - startedAt;
    return elapsed < 0 ? 0 : elapsed;
}

// The finished flag wins over the clock. Before it is set, a duration of 30 with 12 elapsed gives
// 18, and with 31 elapsed the -1 is clamped to 0.
double ShowingAd::RemainingSeconds() const {
    if (finished) return 0;
    const double left = duration - ElapsedSeconds();
    return left < 0 ? 0 : left;
}

// A finished advertisement can be closed even when closeDelay is longer than its duration. Testing
// closing keeps a second Close from queueing a second Hidden step.
bool ShowingAd::CanClose() const { return !closing && (finished || ElapsedSeconds() >= closeDelay); }

void ShowingAd::Click() {
    if (clicked || closing) return;
    clicked = true;
    provider->Schedule(provider->Now(), SimulatedAdsProvider::Step::Clicked, unitId, 0, serial);
}

void ShowingAd::Close() {
    if (!CanClose()) return;
    // Set at once, while Hidden waits for the next poll: a Finished step delivered in between sees
    // the flag and grants nothing.
    closing = true;
    provider->Schedule(provider->Now(), SimulatedAdsProvider::Step::Hidden, unitId, 0, serial);
}

// ---- SimulatedAdsProvider ----

SimulatedAdsProvider::SimulatedAdsProvider(Runtime& runtime, AdsSimulationSettings settings)
    : runtime(runtime), settings(std::move(settings)), random(runtime.GetRandom().InitialSeed() ^ AdsSeedSalt) {}

SimulatedAdsProvider::~SimulatedAdsProvider() = default;

double SimulatedAdsProvider::Now() const { return runtime.GetTime().UnscaledTimeSinceStart(); }

// Appends to pending, not to due, so Deliver can call this while PollInput is walking due. The
// running order number settles ties between equal times.
void SimulatedAdsProvider::Schedule(double dueAt, Step step, const std::string& unitId, int code, uint64_t adSerial) {
    pending.push_back(Pending{dueAt, nextOrder++, step, unitId, code, adSerial});
}

void SimulatedAdsProvider::Initialize(std::function<void()> onInitialized) {
    if (initialized || initializing) return;
    initializedCallback = std::move(onInitialized);
    // The key is read only here, so SetSdkKey has to come before Initialize.
    if (sdkKey.empty()) {
        // Without a key a real network refuses to start; loads then fail, so the game's
        // retry loop keeps running visibly instead of waiting forever.
        Debug::LogError("advertising: no SDK key is set (ads.sdkKey in Services.json); advertisements are off");
        initializationFailed = true;
        for (auto& [unit, state] : units)
            if (state == UnitState::WaitingForInitialization) {
                // Leaving the waiting state makes further LoadRewarded calls for the unit do
                // nothing until the refusal is delivered and returns it to Idle.
                state = UnitState::Loading;
                Schedule(Now(), Step::LoadRefused, unit, ErrorNotInitialized);
            }
        return;
    }
    initializing = true;
    Schedule(Now() + std::max(0.0, settings.InitializeSeconds), Step::Initialized, {});
}

void SimulatedAdsProvider::LoadRewarded(const std::string& unitId) {
    if (unitId.empty()) {
        // An empty id is never entered in units; Deliver finds no state to reset and only reports
        // the failure.
        Schedule(Now(), Step::LoadRefused, unitId, ErrorInvalidUnit);
        return;
    }
    auto [it, inserted] = units.try_emplace(unitId, UnitState::Idle);
    if (it->second != UnitState::Idle) return;  // one advertisement per unit at a time
    if (initializationFailed) {
        it->second = UnitState::Loading;
        // The refusal takes the usual load latency, which spaces out a game that reloads after
        // every failure.
        Schedule(Now() + std::max(0.0, settings.LoadLatencySeconds), Step::LoadRefused, unitId, ErrorNotInitialized);
    } else if (!initialized) {
        // No step is queued here; the load starts when the Initialized step is delivered, or is
        // refused when Initialize finds no key.
        it->second = UnitState::WaitingForInitialization;
    } else {
        StartLoad(unitId);
    }
}

void SimulatedAdsProvider::StartLoad(const std::string& unitId) {
    units[unitId] = UnitState::Loading;
    // With a latency of 1.5, a jitter of 0.5 and a draw of -0.4 the load takes 1.3 seconds. A
    // jitter larger than the latency can go below zero, hence the clamp.
    const double jitter = settings.LoadLatencyJitterSeconds * static_cast<double>(random.Range(-1.0f, 1.0f));
    Schedule(Now() + std::max(0.0, settings.LoadLatencySeconds + jitter), Step::LoadDone, unitId);
}

bool SimulatedAdsProvider::IsRewardedReady(const std::string& unitId) const {
    const auto it = units.find(unitId);
    return it != units.end() && it->second == UnitState::Ready;
}

void SimulatedAdsProvider::ShowRewarded(const std::string& unitId, const std::string& placement) {
    // showing stays set until Hidden is delivered, so a closing advertisement still blocks the
    // next. The refused unit keeps its state, and a Ready one can be shown later.
    if (showing) {
        Schedule(Now(), Step::DisplayFailed, unitId, ErrorAlreadyShowing);
        return;
    }
    const auto it = units.find(unitId);
    if (it == units.end() || it->second != UnitState::Ready) {
        Schedule(Now(), Step::DisplayFailed, unitId, ErrorNotReady);
        return;
    }
    it->second = UnitState::Idle;  // a shown advertisement is used up, even when it fails
    // A rate of 0 short-circuits before the draw and leaves the generator's sequence where it was.
    if (settings.DisplayFailureRate > 0 && random.Value() < settings.DisplayFailureRate) {
        Schedule(Now(), Step::DisplayFailed, unitId, DrawCode(settings.DisplayFailureCodes, ErrorNotReady));
        return;
    }
    // Plain new, because the constructor is private and std::make_unique is not a friend. The
    // start time is provisional until Displayed is delivered.
    showing.reset(new ShowingAd(*this, unitId, placement, Now(), std::max(0.0, settings.AdDurationSeconds),
                                std::max(0.0, settings.CloseButtonDelaySeconds)));
    // Serials start at 1; 0 is left for steps that belong to no advertisement.
    showing->serial = ++nextAdSerial;
    Schedule(Now(), Step::Displayed, unitId, 0, showing->serial);
}

int SimulatedAdsProvider::DrawCode(const std::vector<int>& codes, int fallback) {
    if (codes.empty()) return fallback;
    return codes[static_cast<size_t>(random.Range(0, static_cast<int>(codes.size())))];
}

void SimulatedAdsProvider::PollInput() {
    if (pending.empty()) return;
    const double now = Now();
    due.clear();
    for (const Pending& p : pending)
        if (p.due <= now) due.push_back(p);
    if (due.empty()) return;
    // Uses the same now as the copy above, so exactly the copied steps leave the queue, and before
    // any callback runs.
    std::erase_if(pending, [now](const Pending& p) { return p.due <= now; });
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // Callbacks may ask for more (a reload after a close); that waits for the next frame.
    for (const Pending& event : due) Deliver(event);
    due.clear();
}

void SimulatedAdsProvider::Deliver(const Pending& event) {
    // Ties a step to its own advertisement. If number 1 is closed early and number 2 is showing
    // when the old Finished falls due, serial 1 does not match 2 and no reward is given.
    const bool current = showing && showing->serial == event.adSerial;
    switch (event.step) {
        case Step::Initialized: {
            // The flags change before the callbacks, so a LoadRewarded made from one starts
            // loading directly. StartLoad only writes to keys that already exist, which keeps the
            // loop over units valid.
            initializing = false;
            initialized = true;
            for (auto& [unit, state] : units)
                if (state == UnitState::WaitingForInitialization) StartLoad(unit);
            if (initializedCallback) initializedCallback();
            OnSdkInitialized.Invoke();
            break;
        }
        case Step::LoadDone: {
            auto it = units.find(event.unitId);
            if (it == units.end() || it->second != UnitState::Loading) break;
            // The network is asked when the load completes, not when it was requested.
            const bool online = !reachability || reachability();
            // The draw comes first, so one is spent on each completed load, even offline or at a
            // full fill rate. At a rate of 0.9 a draw of 0.85 fills and 0.93 does not.
            const bool filled = random.Value() < settings.FillRate || settings.FillRate >= 1.0f;
            if (online && filled) {
                it->second = UnitState::Ready;
                OnRewardedLoaded.Invoke(event.unitId);
            } else {
                it->second = UnitState::Idle;
                OnRewardedLoadFailed.Invoke(event.unitId,
                                            online ? DrawCode(settings.LoadFailureCodes, ErrorNoFill) : ErrorNoNetwork);
            }
            break;
        }
        case Step::LoadRefused: {
            if (auto it = units.find(event.unitId); it != units.end()) it->second = UnitState::Idle;
            OnRewardedLoadFailed.Invoke(event.unitId, event.code);
            break;
        }
        case Step::Displayed: {
            if (!current) break;
            // The countdown starts when the advertisement is actually on screen.
            showing->startedAt = Now();
            Schedule(showing->startedAt + showing->duration, Step::Finished, event.unitId, 0, event.adSerial);
            if (presenter) presenter->Present(*showing);
            OnRewardedDisplayed.Invoke(event.unitId);
            break;
        }
        case Step::DisplayFailed: OnRewardedDisplayFailed.Invoke(event.unitId, event.code); break;
        case Step::Clicked:
            if (current) OnRewardedClicked.Invoke(event.unitId);
            break;
        case Step::Finished: {
            if (!current || showing->closing) break;
            showing->finished = true;
            OnRewardedReceivedReward.Invoke(event.unitId, AdReward{settings.RewardLabel, settings.RewardAmount});
            // Headless there is nobody to press the close button.
            if (!presenter && showing && showing->serial == event.adSerial) {
                // Marks it as closing so that a Close from code cannot queue another Hidden.
                showing->closing = true;
                Schedule(Now(), Step::Hidden, event.unitId, 0, event.adSerial);
            }
            break;
        }
        case Step::Hidden: {
            if (!current) break;
            // Gone from the screen before anyone hears of it, so a handler may show the next.
            std::unique_ptr<ShowingAd> closed = std::move(showing);
            // closed keeps the object alive through Dismiss and the event, although CurrentAd
            // already returns null.
            if (presenter) presenter->Dismiss(*closed);
            OnRewardedHidden.Invoke(event.unitId);
            break;
        }
    }
}

}  // namespace Engine
