#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace Engine {

// A multicast notification of a platform service (completion of a fetch, an advertisement
// callback). Subscribers run on the main thread, in subscription order. Subscribing returns an
// id for unsubscribing; a component that captures itself must unsubscribe when destroyed.
// During a delivery subscribers may subscribe and unsubscribe freely: one removed is not
// called any more, one added is called from the next delivery on. An exception escaping a
// subscriber is logged and the others still run.
template <class... Args>
class ServiceEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    Id Subscribe(Handler handler) {
        const Id id = ++lastId;
        entries.push_back(Entry{id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }

    void Unsubscribe(Id id) {
        for (auto& e : entries)
            if (e.id == id) e.handler.reset();
        if (depth == 0) Compact();
    }

    void Invoke(Args... args) {
        ++depth;
        // Subscribers added during this delivery sit past `count` and wait for the next one.
        const size_t count = entries.size();
        for (size_t i = 0; i < count; ++i) {
            // A copy of the pointer keeps the handler alive if it unsubscribes itself.
            std::shared_ptr<Handler> handler = entries[i].handler;
            if (!handler) continue;
            try {
                (*handler)(args...);
            } catch (const std::exception& e) {
                Debug::LogError(std::string("a service subscriber failed: ") + e.what());
            } catch (...) {
                Debug::LogError("a service subscriber failed");
            }
        }
        if (--depth == 0) Compact();
    }

    size_t SubscriberCount() const {
        size_t n = 0;
        for (const auto& e : entries) n += e.handler ? 1 : 0;
        return n;
    }

private:
    struct Entry {
        Id id;
        std::shared_ptr<Handler> handler;  // empty once unsubscribed
    };

    void Compact() {
        std::erase_if(entries, [](const Entry& e) { return !e.handler; });
    }

    std::vector<Entry> entries;
    Id lastId = 0;
    int depth = 0;
};

}  // namespace Engine
