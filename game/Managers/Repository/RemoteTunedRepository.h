#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "Managers/Repository/RemoteValues.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Runtime.h"

namespace Development::Managers::Repository {

// Shape shared by every balance repository: one default per item (a field set in the scene) and
// one current value per item, named after its remote key. Current values start as the defaults at
// the first frame (at creation when `Self::ReadsOnCreation`) and are read anew from the remote
// settings on every completion, with the default for keys the service does not hold.
// One registered instance per class; a second one removes itself (the component only).
template <class Self, class T>
class RemoteTunedRepository : public Engine::Component {
public:
    static Self* Instance() { return instance.Get(); }
    // AdRepository starts at creation; the others at their first frame.
    static constexpr bool ReadsOnCreation = false;

    void VisitFields(Engine::FieldVisitor& v) override {
        for (Entry& e : entries) v(e.defaultField.c_str(), e.defaultValue);
    }

    void Awake() override {
        if (instance && instance.Get() != this) {
            duplicate = true;
            GetRuntime().Destroy(*this);
            return;
        }
        instance = static_cast<Self*>(this);
        GetRuntime().DontDestroyOnLoad(Host());
        if constexpr (Self::ReadsOnCreation) Begin();
    }
    void Start() override {
        if constexpr (!Self::ReadsOnCreation) {
            if (!duplicate) Begin();
        }
    }

    // The default field of an item's value, for tests and tools ("CrossbowDefaultDamage").
    T* DefaultField(std::string_view fieldName) {
        for (Entry& e : entries)
            if (e.defaultField == fieldName) return &e.defaultValue;
        return nullptr;
    }

protected:
    struct Entry {
        std::string item;  // display name the consumers look up
        std::string key;   // remote key, also the name of the current-value property
        std::string defaultField;
        T defaultValue{};
        T current{};
    };

    void AddEntry(std::string item, std::string key, std::string defaultField, T defaultValue = T{}) {
        entries.push_back(Entry{std::move(item), std::move(key), std::move(defaultField), defaultValue, T{}});
    }

    // The current value for an item; unknown names raise ArgumentOutOfRangeException without a
    // message.
    T Lookup(std::string_view item) const {
        for (const Entry& e : entries)
            if (e.item == item) return e.current;
        throw Engine::ArgumentOutOfRangeException("");
    }
    T CurrentByKey(std::string_view key) const {
        for (const Entry& e : entries)
            if (e.key == key) return e.current;
        throw Engine::ArgumentOutOfRangeException("");
    }

private:
    void Begin() {
        for (Entry& e : entries) e.current = e.defaultValue;
        Engine::Ref<Self> self(static_cast<Self*>(this));
        RemoteValues::AddCompletionListener(GetRuntime(), [self] {
            if (Self* repository = self.Get()) repository->Refresh();
        });
    }
    void Refresh() {
        for (Entry& e : entries) e.current = RemoteValues::Read(GetRuntime(), e.key, e.defaultValue);
    }

    std::vector<Entry> entries;
    bool duplicate = false;
    static inline Engine::Ref<Self> instance;
};

}  // namespace Development::Managers::Repository
