#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DateTime.h"
#include "engine/core/ITreeFactory.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/ResourceStore.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/RuntimeSystem.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace Engine {

struct RuntimeOptions {
    // The folder holding Resources/, Scenes/ and ProjectSettings/. Empty: the project's data/.
    std::filesystem::path dataDir;
    uint64_t seed = 0;
    // Null: the machine's clock.
    std::unique_ptr<IClock> clock;
    // How templates, scenes and copies are made. Null: ITreeFactory::Default().
    std::shared_ptr<ITreeFactory> trees;
};

// Completion flag of an asynchronous scene load. A scene that cannot be loaded is reported in
// the log and the operation never completes (Failed() tells why it is still not done).
class SceneLoadOperation {
public:
    const std::string& SceneName() const { return sceneName; }
    bool IsDone() const { return done; }
    bool Failed() const { return failed; }
    float Progress() const { return done ? 1.0f : 0.0f; }

private:
    friend class Runtime;
    std::string sceneName;
    uint64_t dueFrame = 0;
    bool done = false;
    bool failed = false;
};

// The engine object: scenes, the frame loop, time, randomness, the clock, resources and the
// plugged-in subsystems. Tests build a fresh one; nothing here is global.
//
// Lifecycle of a component: on creation (added, cloned or loaded with its scene) Awake runs,
// then OnEnable when its object is active and it is enabled. Start runs before its first
// per-frame call. Disabling it or deactivating its object calls OnDisable and stops its
// routines at once; Destroy takes effect at the end of the frame (OnDisable, OnDestroy, gone),
// after which every handle to it reads empty.
//
// One frame:
//   1. time advances (scaled by the time scale)
//   2. zero or more fixed steps: FixedUpdate handlers, then each system's FixedStep
//   3. input (systems' PollInput)
//   4. Start of every component not yet started, also of those created in this pass
//   5. Update
//   6. routines whose wait has ended
//   7. LateUpdate
//   8. drawing (systems' Draw)
//   9. deferred destruction, then a pending scene switch
// Within a pass components run by their type's execution order (lower first), then by creation.
// An exception escaping a handler is logged with its message; the frame goes on.
class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // ---- Frame loop ----
    void Frame(float deltaSeconds);
    // Headless convenience: `count` frames of `deltaSeconds` each.
    void RunFrames(int count, float deltaSeconds = 1.0f / 60.0f);

    Time& GetTime() { return time; }
    const Time& GetTime() const { return time; }
    Random& GetRandom() { return random; }
    const IClock& Clock() const { return *clock; }
    void SetClock(std::unique_ptr<IClock> newClock);
    ResourceStore& Resources() { return *resources; }
    // Throws InvalidOperationException when the runtime has no tree factory.
    ITreeFactory& Trees() const;
    Layers& GetLayers() { return layers; }
    RoutineScheduler& Routines() { return routines; }
    const std::filesystem::path& DataDir() const { return dataDir; }
    // Counts the moves of objects that watch their moves (SceneObject::SetWatchMoves): an index
    // of where such objects stand is up to date while this count is what it was when built.
    uint64_t WatchedMoves() const { return watchedMoves; }
    void NoteWatchedMove() { ++watchedMoves; }

    // ---- Objects ----
    // A new empty object in the active scene (or under `parent`).
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // Clones `original` (a template or a live object) into the active scene or under `parent`.
    // Handles that pointed inside the original point to the matching part of the clone.
    // The clone's root is named "<name>(Clone)".
    SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject& Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                             SceneObject* parent = nullptr);
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    // Destroys `object` after `seconds` of scaled time.
    void Destroy(SceneObject& object, float seconds);
    // Moves a root object (or the root of its tree) to the scene that survives scene loads.
    void DontDestroyOnLoad(SceneObject& object);

    // ---- Searches (survivors and the active scene; never templates) ----
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // The same into `out` (cleared first), whose storage is reused.
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
    // The first active object with this name, or with this path ("Parent/Child").
    SceneObject* Find(std::string_view nameOrPath) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;

    // ---- Scenes ----
    Scene& ActiveScene() { return *activeScene; }
    Scene& SurvivorScene() { return *survivorScene; }
    // Switches to the scene at the end of this frame.
    void LoadScene(std::string name);
    // Loads the scene in a later frame; the operation reports completion.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string name);
    // Called after a scene has loaded and all its components are created and enabled. The id
    // removes the listener again.
    uint64_t AddSceneLoadedListener(std::function<void(Scene&)> listener);
    void RemoveSceneLoadedListener(uint64_t id);

    // ---- Application notifications ----
    void NotifyPause(bool paused);
    // OnApplicationQuit reaches every component; QuitRequested() turns true.
    void Quit();
    bool QuitRequested() const { return quitRequested; }

    // ---- Subsystems ----
    template <class T, class... Args>
    T& AddSystem(Args&&... args);
    template <class T>
    T* GetSystem() const;
    // A system may also offer an interface it implements, so that a lower layer reaches a higher
    // one without naming its type (input hands pointers and keys to the UI). Null withdraws it;
    // the implementation withdraws itself before it goes.
    template <class I>
    void ProvideSystemInterface(I* implementation);
    template <class I>
    I* GetSystemInterface() const;

    // ---- Diagnostics ----
    size_t LiveObjectCount() const;
    size_t LiveComponentCount() const;
    // Whole-scene searches made so far (every Find... above), so tests can hold a frame path
    // to cached references.
    uint64_t SceneSearchCount() const { return sceneSearches; }

    // ---- Used by SceneObject and Component ----
    void ComponentAdded(Component& component);
    void ActivationChanged(SceneObject& object);
    void EnabledChanged(Component& component);
    void UpdatesAsleepChanged(Component& component);
    // A listed object's tag was `previous` and is now its Tag().
    void TagChanged(SceneObject& object, const std::string& previous);

    // Runs one handler call; an escaping exception is logged with the component and handler.
    template <class F>
    void Guard(Component& component, const char* handler, F&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            // Some failures carry no message (an unknown name in a repository): name the kind.
            ReportException(component, handler, *e.what() ? e.what() : DemangledName(typeid(e)).c_str());
        } catch (...) {
            ReportException(component, handler, "unknown exception");
        }
    }
    static void ReportException(const Component& component, const char* handler, const char* message);

private:
    // The components of one per-frame handler, by execution order, each bucket in creation order.
    struct PhaseList {
        static constexpr size_t NotRunning = SIZE_MAX;
        std::vector<std::pair<int, std::vector<Component*>>> buckets;
        // While the pass runs: the bucket it is in, the index there to call next and the component
        // being called. Insert and Remove move them along, so that a component listed or unlisted
        // during the pass is neither skipped nor called twice.
        size_t runningBucket = NotRunning;
        size_t next = 0;
        const Component* current = nullptr;
        void Insert(Component* component);
        void Remove(const Component* component);
        // Drops the dead among `dead` (those of this list's handler) from their buckets.
        void Compact(const std::vector<Component*>& dead, uint32_t handler,
                     std::vector<std::pair<uint32_t, size_t>>& scratch);
        void CompactAll();
    };

    template <void (Component::*Handler)()>
    void RunPhase(PhaseList& list, const char* name);

    // Live components by type, so that a search reads only the types that are what it seeks.
    struct TypeList {
        const ComponentType* type = nullptr;  // null: no component of this type was registered yet
        std::vector<Component*> components;   // in registration order, like liveComponents
        bool unresolved = false;              // a search met it empty and could not tell its kind
    };
    struct TargetTypes {
        uint64_t version = UINT64_MAX;  // typesVersion when `types` was gathered
        std::vector<uint32_t> types;    // indices into byType of the types that are the target
    };
    template <class T>
    static bool IsKind(Component& c) {
        return c.type->Cast<T>(c) != nullptr;
    }
    // The registered types that are `target` (whose kind test `isKind` is).
    const std::vector<uint32_t>& TypesOf(uint32_t target, bool (*isKind)(Component&)) const;
    // Calls `visit` with every live component that is a T and passes the search's filter, in
    // registration order.
    template <class T>
    void ForEachLive(bool includeInactive, auto&& visit) const;
    void Register(Component& component);

    void RegisterTree(SceneObject& root);
    void AwakenTree(SceneObject& root);
    void AwakenComponents(std::vector<Component*>& components);
    void DeliverEnable(Component& component);
    void DeliverDisable(Component& component);
    void RunStartPass();
    // Into (out of) the per-frame lists of the handlers its type has.
    void List(Component& component);
    void Unlist(Component& component);
    void ProcessDestroyQueue();
    void DestroyTreeNow(SceneObject& object, std::vector<std::unique_ptr<SceneObject>>& graveyard);
    void DestroyComponentNow(Component& component);
    void CompactLists();
    // Lists `object` (just registered) in the indices of its tag.
    void IndexTag(SceneObject& object);
    const std::vector<SceneObject*>& Tagged(std::string_view tag) const;
    void SwitchScene(const std::string& name, SceneLoadOperation* operation);
    std::unique_ptr<SceneObject> TakeOut(SceneObject& object);
    SceneObject& Place(std::unique_ptr<SceneObject> object, SceneObject* parent, Scene& scene);
    static size_t SystemIndex(std::type_index type);

    std::filesystem::path dataDir;
    Time time;
    Random random;
    std::unique_ptr<IClock> clock;
    Layers layers;
    RoutineScheduler routines;
    std::shared_ptr<ITreeFactory> trees;
    std::unique_ptr<ResourceStore> resources;
    std::unique_ptr<Scene> activeScene;
    std::unique_ptr<Scene> survivorScene;

    // Every live object and component in scenes, in order of registration (so sorted by their
    // registration numbers); the dead stay listed until CompactLists, before they are freed.
    std::vector<SceneObject*> liveObjects;
    std::vector<Component*> liveComponents;
    uint64_t registrations = 0;
    uint64_t objectRegistrations = 0;
    // Torn down since the last CompactLists, which removes just these from the lists above
    // (looked up by registration number) rather than reading every live entry.
    std::vector<SceneObject*> deadObjects;
    std::vector<Component*> deadComponents;
    // The listed objects of each tag searched so far (also the inactive and the pending), in the
    // order of liveObjects, so that a search by tag reads only the objects that bear it.
    struct TagIndex {
        std::string tag;
        std::vector<SceneObject*> objects;
    };
    mutable std::vector<TagIndex> tagIndices;
    std::vector<std::pair<uint32_t, size_t>> compactScratch;  // (list, position) of the dead found
    mutable std::vector<TypeList> byType;  // indexed by ComponentType::Index()
    std::vector<uint32_t> liveTypes;       // indices into byType in use, in order of first registration
    uint64_t typesVersion = 0;             // grows when a type is registered or an unresolved one fills
    mutable std::vector<TargetTypes> targetTypes;  // indexed by ComponentTypeDetail::TargetOf
    PhaseList updateList, lateUpdateList, fixedUpdateList;
    std::vector<Component*> startQueue;
    std::vector<Component*> startBatch;
    std::vector<Ref<Object>> destroyQueue;
    std::vector<Component*> turnedOnScratch, turnedOffScratch;  // used as stacks: handlers may nest
    std::vector<Component*> treeScratch;
    std::vector<std::pair<double, Ref<SceneObject>>> timedDestroys;
    bool listsNeedCompaction = false;
    mutable uint64_t sceneSearches = 0;

    std::vector<void*> systemInterfaces;                    // indexed by SystemIndex of the interface
    std::vector<std::unique_ptr<RuntimeSystem>> systems;  // indexed by SystemIndex
    std::vector<RuntimeSystem*> systemOrder;              // in order of addition
    std::vector<std::pair<uint64_t, std::function<void(Scene&)>>> sceneLoadedListeners;
    uint64_t nextSceneListenerId = 1;
    uint64_t watchedMoves = 0;

    std::string pendingScene;
    std::vector<std::shared_ptr<SceneLoadOperation>> pendingLoads;
    bool quitRequested = false;
    bool shuttingDown = false;
};

// ---- Templates ----

template <class T>
void Runtime::ForEachLive(bool includeInactive, auto&& visit) const {
    using Target = std::remove_cv_t<T>;
    const std::vector<uint32_t>& types = TypesOf(ComponentTypeDetail::TargetOf<Target>(), &IsKind<Target>);
    auto eligible = [includeInactive](const Component* c) {
        return !c->destroyPending && (includeInactive || c->host->ActiveInHierarchy());
    };
    if (types.size() == 1) {
        for (Component* c : byType[types[0]].components)
            if (eligible(c)) visit(c);
        return;
    }
    // Several types are a T: their lists merged back into the order of registration.
    constexpr size_t Local = 16;
    size_t localCursors[Local] = {};
    std::vector<size_t> moreCursors;
    if (types.size() > Local) moreCursors.resize(types.size());
    size_t* cursors = types.size() > Local ? moreCursors.data() : localCursors;
    for (;;) {
        Component* next = nullptr;
        size_t from = 0;
        for (size_t i = 0; i < types.size(); ++i) {
            const auto& list = byType[types[i]].components;
            if (cursors[i] < list.size() && (!next || list[cursors[i]]->registration < next->registration)) {
                next = list[cursors[i]];
                from = i;
            }
        }
        if (!next) return;
        ++cursors[from];
        if (eligible(next)) visit(next);
    }
}

template <class T>
T* Runtime::FindObjectOfType(bool includeInactive) const {
    ++sceneSearches;
    using Target = std::remove_cv_t<T>;
    // The earliest registered eligible component of every type that is a T.
    Component* first = nullptr;
    for (uint32_t type : TypesOf(ComponentTypeDetail::TargetOf<Target>(), &IsKind<Target>))
        for (Component* c : byType[type].components) {
            if (c->destroyPending || (!includeInactive && !c->host->ActiveInHierarchy())) continue;
            if (!first || c->registration < first->registration) first = c;
            break;
        }
    return first ? first->type->Cast<T>(*first) : nullptr;
}

template <class T>
std::vector<T*> Runtime::FindObjectsOfType(bool includeInactive) const {
    ++sceneSearches;
    std::vector<T*> result;
    ForEachLive<T>(includeInactive, [&result](Component* c) { result.push_back(c->type->Cast<T>(*c)); });
    return result;
}

template <class T>
void Runtime::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    out.clear();
    ForEachLive<T>(includeInactive, [&out](Component* c) { out.push_back(c->type->Cast<T>(*c)); });
}

template <class T, class... Args>
T& Runtime::AddSystem(Args&&... args) {
    const size_t index = SystemIndex(typeid(T));
    if (systems.size() <= index) systems.resize(index + 1);
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *system;
    if (systems[index]) std::erase(systemOrder, systems[index].get());
    systems[index] = std::move(system);
    systemOrder.push_back(&ref);
    return ref;
}

template <class T>
T* Runtime::GetSystem() const {
    static const size_t index = SystemIndex(typeid(T));
    return index < systems.size() ? static_cast<T*>(systems[index].get()) : nullptr;
}

template <class I>
void Runtime::ProvideSystemInterface(I* implementation) {
    const size_t index = SystemIndex(typeid(I));
    if (systemInterfaces.size() <= index) systemInterfaces.resize(index + 1, nullptr);
    systemInterfaces[index] = implementation;
}

template <class I>
I* Runtime::GetSystemInterface() const {
    static const size_t index = SystemIndex(typeid(I));
    return index < systemInterfaces.size() ? static_cast<I*>(systemInterfaces[index]) : nullptr;
}

}  // namespace Engine
