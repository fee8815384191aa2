#pragma once
#include <charconv>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Managers/Repository/RemoteValues.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Development::Managers::Repository {

// Shape shared by every balance repository: one default per item (a field set in the scene) and
// one current value per item, named after its remote key. Current values start as the defaults at
// the first frame (at creation when `Self::ReadsOnCreation`) and are read anew from the remote
// settings on every completion, with the default for keys the service does not hold.
// One registered instance per class; a second one removes itself (the component only).
//
// Remote values are outside input: a number outside its key's range (`RemoteMinimum` to
// `RemoteMaximum`, both included, set in the data beside the defaults; `RemoteRanges` gives
// single keys a range of their own) is logged once per completion with its key and value, and
// the item keeps its default.
template <class Self, class T>
class RemoteTunedRepository : public Engine::Component {
public:
    static constexpr bool HasRange = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

    // The range of one key, where it differs from the repository's.
    struct KeyRange {
        std::string Key;
        T Minimum{};
        T Maximum{};
        void VisitFields(Engine::FieldVisitor& v) {
            v("Key", Key);
            v("Minimum", Minimum);
            v("Maximum", Maximum);
        }
    };

    static Self* Instance() { return instance.Get(); }
    // AdRepository starts at creation; the others at their first frame.
    static constexpr bool ReadsOnCreation = false;

    // Every remote value of this repository must lie here; without a range in the data any
    // value the service can read is taken.
    T RemoteMinimum = HasRange ? std::numeric_limits<T>::lowest() : T{};
    T RemoteMaximum = HasRange ? std::numeric_limits<T>::max() : T{};
    std::vector<KeyRange> RemoteRanges;

    void VisitFields(Engine::FieldVisitor& v) override {
        for (Entry& e : entries) v(e.defaultField.c_str(), e.defaultValue);
        if constexpr (HasRange) {
            v("RemoteMinimum", RemoteMinimum);
            v("RemoteMaximum", RemoteMaximum);
            v("RemoteRanges", RemoteRanges);
        }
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

    // The value of an item for a reader that may come before the repository's first frame (the
    // shop's tiles and purchases): the current value once started, the default before, so a
    // price or an unlock level never reads as a 0 nobody meant. Unknown names throw as Lookup.
    T ValueOf(std::string_view item) const {
        for (const Entry& e : entries)
            if (e.item == item) return begun ? e.current : e.defaultValue;
        throw Engine::ArgumentOutOfRangeException("");
    }

    // The default field of an item's value, for tests and tools ("CrossbowDefaultDamage").
    T* DefaultField(std::string_view fieldName) {
        for (Entry& e : entries)
            if (e.defaultField == fieldName) return &e.defaultValue;
        return nullptr;
    }

    // One item as it stands: its remote key, default and current value, and the range a remote
    // value of its key must lie in. For tools and tests that check the values in force.
    struct ItemValues {
        std::string_view Item;
        std::string_view Key;
        T Default{};
        T Current{};
        T Minimum{};
        T Maximum{};
    };
    std::vector<ItemValues> Items() const {
        std::vector<ItemValues> items;
        for (const Entry& e : entries) {
            ItemValues v{e.item, e.key, e.defaultValue, e.current, T{}, T{}};
            RangeOf(e, v.Minimum, v.Maximum);
            items.push_back(v);
        }
        return items;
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
        begun = true;
        Engine::Ref<Self> self(static_cast<Self*>(this));
        RemoteValues::AddCompletionListener(GetRuntime(), [self] {
            if (Self* repository = self.Get()) repository->Refresh();
        });
    }
    void Refresh() {
        for (Entry& e : entries) {
            const T value = RemoteValues::Read(GetRuntime(), e.key, e.defaultValue);
            // The default is the designer's own and needs no check.
            e.current = value == e.defaultValue || InRange(e, value) ? value : e.defaultValue;
        }
    }
    void RangeOf(const Entry& e, T& minimum, T& maximum) const {
        minimum = RemoteMinimum;
        maximum = RemoteMaximum;
        for (const KeyRange& r : RemoteRanges)
            if (r.Key == e.key) {
                minimum = r.Minimum;
                maximum = r.Maximum;
            }
    }
    bool InRange(const Entry& e, T value) const {
        if constexpr (HasRange) {
            T minimum{}, maximum{};
            RangeOf(e, minimum, maximum);
            if (value >= minimum && value <= maximum) return true;
            Engine::Debug::LogWarning("remote setting '" + e.key + "' = " + Text(value) + " is outside " + Text(minimum) +
                                      " to " + Text(maximum) + "; its default " + Text(e.defaultValue) + " is used");
            return false;
        } else {
            (void)e;
            (void)value;
            return true;
        }
    }
    static std::string Text(T value) {
        char buffer[64];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        return std::string(buffer, end);
    }

    std::vector<Entry> entries;
    bool duplicate = false;
    bool begun = false;
    static inline Engine::Ref<Self> instance;
};

}  // namespace Development::Managers::Repository
