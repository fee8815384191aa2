#pragma once
#include <functional>
#include <string>

namespace Engine {
class Runtime;
}

namespace Development::Managers::Repository {

// The game's view of the remote settings service: typed reads by key with a default, and the
// completion notification. Without a service (a bare test runtime) reads give the defaults and
// nothing ever completes.
class RemoteValues {
public:
    RemoteValues() = delete;
    // The listener runs on every completion, and once at once when the service has already
    // completed a fetch, so whoever subscribes late still holds the values in force.
    static void AddCompletionListener(Engine::Runtime& runtime, std::function<void()> listener);
    static int Read(Engine::Runtime& runtime, const std::string& key, int defaultValue);
    static float Read(Engine::Runtime& runtime, const std::string& key, float defaultValue);
    static bool Read(Engine::Runtime& runtime, const std::string& key, bool defaultValue);
};

}  // namespace Development::Managers::Repository
