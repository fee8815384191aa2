/*
 * Drives the game loop and the life of scene objects and their components. Frame advances time,
 * runs fixed steps, first starts, updates, routines and late updates, and leaves queued
 * destruction and scene switches to its end, after the update passes. New trees are placed in a
 * scene, registered in the search lists and then awakened, in that order, so handlers can find the
 * whole tree. Destroyed objects are marked dead and kept in a graveyard until CompactLists has
 * dropped the raw pointers to them. Its quick lookups rely on live lists sorted by registration
 * and phase lists sorted by execution order, then instance id.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"

#ifndef THICKET_DEFAULT_DATA_DIR
#define THICKET_DEFAULT_DATA_DIR "data"
#endif

namespace Engine {

namespace {

std::filesystem::path DefaultDataDir() {
    // A variable that is set but empty counts as unset, so the compiled-in directory is used. A
    // directory given in RuntimeOptions comes before both.
    if (const char* env = std::getenv("THICKET_DATA_DIR"); env && *env) return env;
    return THICKET_DEFAULT_DATA_DIR;
}

bool ByExecutionOrder(const Component* a, const Component* b) {
    const int oa = a->Type().ExecutionOrder(), ob = b->Type().ExecutionOrder();
    if (oa != ob) return oa < ob;
    // The instance id breaks ties, so std::sort gives the same result for the same components
    // whatever order they were queued in.
    return a->InstanceId() < b->InstanceId();
}

// With a time scale of 1, a step of 0.03125 s and a frame of 0.5 s, 16 steps fall due: 8 run and
// the other 8 are dropped.
constexpr int MaxFixedStepsPerFrame = 8;

// Dead entries are looked up one by one (a binary search each) while they are fewer than one in
// this many of a list; beyond that one pass over every entry costs less.
constexpr size_t FewDeadFactor = 16;

using Found = std::pair<uint32_t, size_t>;  // (which list, position in it)

// Removes from `list` the positions of `[first, last)` (sorted by position, repeats allowed) in
// one pass that reads only the list's own pointers.
template <class T>
void ErasePositions(std::vector<T*>& list, const Found* first, const Found* last) {
    if (first == last) return;
    // Entries before the first position stay where they are. For [a, b, c, d] and positions 1, 1,
    // 3 the loop starts at 1, consumes both 1s, moves c to index 1, drops d and leaves [a, c].
    size_t write = first->second;
    for (size_t read = write; read < list.size(); ++read) {
        bool gone = false;
        while (first != last && first->second == read) {
            gone = true;
            ++first;
        }
        if (!gone) list[write++] = list[read];
    }
    list.resize(write);
}

// Where `target` stands in `list`, which is sorted by `key` ascending; false if it is not there.
template <class T, class Key>
bool PositionOf(const std::vector<T*>& list, const T* target, Key key, size_t& position) {
    // Reads the target's key, so the target must still be allocated even when it is dead. The
    // final pointer comparison makes a mere match of keys count as not found.
    const auto k = key(target);
    const auto at = std::lower_bound(list.begin(), list.end(), k, [&key](const T* e, decltype(k) v) { return key(e) < v; });
    if (at == list.end() || *at != target) return false;
    position = static_cast<size_t>(at - list.begin());
    return true;
}

// Groups `found` by list, each group by position, and erases every group from `listOf(group)`.
template <class ListOf>
void EraseFound(std::vector<Found>& found, ListOf&& listOf) {
    // Pairs sort by list first, then position: (1,4), (0,2), (1,0) becomes (0,2), (1,0), (1,4),
    // that is one removal in list 0 and one pass over list 1 for both of its entries.
    std::sort(found.begin(), found.end());
    for (size_t begin = 0; begin < found.size();) {
        size_t end = begin;
        while (end < found.size() && found[end].first == found[begin].first) ++end;
        ErasePositions(listOf(found[begin].first), found.data() + begin, found.data() + end);
        begin = end;
    }
    // Emptied for the next caller, since the same scratch vector is used for several lists in
    // turn.
    found.clear();
}

}  // namespace

void Runtime::ReportException(const Component& component, const char* handler, const char* message) {
    Debug::LogError(std::string(message) + " (in " + component.Type().Name() + "." + handler + " on '" +
                    component.Host().Path() + "')");
}

namespace {
std::shared_ptr<ITreeFactory>& DefaultTreeFactory() {
    // Created on first use, so a default can be set even from another file's static initialiser.
    static std::shared_ptr<ITreeFactory> factory;
    return factory;
}
}  // namespace

std::shared_ptr<ITreeFactory> ITreeFactory::Default() { return DefaultTreeFactory(); }
// Affects runtimes constructed afterwards; an existing one keeps the shared pointer it copied in
// its constructor.
void ITreeFactory::SetDefault(std::shared_ptr<ITreeFactory> factory) { DefaultTreeFactory() = std::move(factory); }

ITreeFactory& Runtime::Trees() const {
    if (!trees) throw InvalidOperationException("this runtime has no tree factory: link the engine's data library");
    return *trees;
}

size_t Runtime::SystemIndex(std::type_index type) {
    // Shared by the whole process: a type gets the same index in whichever runtime asks. Indices
    // are dense, the first type seen gets 0, the next 1; emplace leaves a known type's index
    // unchanged.
    static std::map<std::type_index, size_t> indices;
    const auto [it, inserted] = indices.emplace(type, indices.size());
    return it->second;
}

Runtime::Runtime(RuntimeOptions options)
    : dataDir(options.dataDir.empty() ? DefaultDataDir() : options.dataDir),
      random(options.seed),
      clock(options.clock ? std::move(options.clock) : std::make_unique<SystemClock>()),
      routines(time),
      trees(options.trees ? std::move(options.trees) : ITreeFactory::Default()),
      resources(std::make_unique<ResourceStore>(*this, dataDir)),
      activeScene(std::make_unique<Scene>("Untitled")),
      survivorScene(std::make_unique<Scene>("DontDestroyOnLoad")) {
    const auto layerFile = dataDir / "ProjectSettings" / "Layers.json";
    if (std::filesystem::exists(layerFile)) layers.Load(layerFile);
}

Runtime::~Runtime() {
    // Set before the teardown below, so the flag is already up when OnDisable and OnDestroy
    // handlers run.
    shuttingDown = true;
    std::vector<std::unique_ptr<SceneObject>> graveyard;
    for (Scene* scene : {activeScene.get(), survivorScene.get()}) {
        while (!scene->roots.empty()) DestroyTreeNow(*scene->roots.back(), graveyard);
    }
    // Must come before the graveyard is cleared: compaction reads the dead flags and registration
    // numbers of the objects stored there.
    CompactLists();
    graveyard.clear();
    resources.reset();
    // Systems go last, newest first: components may talk to them while being torn down.
    for (auto it = systemOrder.rbegin(); it != systemOrder.rend(); ++it) {
        for (auto& s : systems)
            if (s.get() == *it) s.reset();
    }
}

void Runtime::SetClock(std::unique_ptr<IClock> newClock) {
    if (newClock) clock = std::move(newClock);
}

// ---- Frame loop ----

void Runtime::PhaseList::Insert(Component* component) {
    // Buckets are sorted by execution order and each list by instance id. Insertion keeps both
    // sorted and, when a pass is running, moves its cursor so that the pass neither repeats nor
    // skips a component.
    const int order = component->Type().ExecutionOrder();
    auto bucket = std::lower_bound(buckets.begin(), buckets.end(), order,
                                   [](const auto& b, int o) { return b.first < o; });
    const size_t b = static_cast<size_t>(bucket - buckets.begin());
    if (bucket == buckets.end() || bucket->first != order) {
        bucket = buckets.insert(bucket, {order, {}});
        // A bucket of an earlier order than the running one has had its turn.
        if (runningBucket != NotRunning && b <= runningBucket) ++runningBucket;
    }
    auto& list = bucket->second;
    // Almost always the newest component: append. Otherwise keep creation order.
    auto at = list.end();
    // Reads the last entry through its pointer, so a listed component must not be freed before it
    // is taken out of the list.
    if (!list.empty() && component->InstanceId() < list.back()->InstanceId())
        at = std::upper_bound(list.begin(), list.end(), component,
                              [](const Component* a, const Component* c) { return a->InstanceId() < c->InstanceId(); });
    // Taken before the insert, which invalidates the iterator. Example: while index 2 is being
    // called, next is 3. If that component unlists itself, next drops to 2; listing itself again
    // puts it at 2, and the test on current raises next to 3, so it is not called twice. A
    // component placed at or after next still gets its turn in this pass.
    const size_t pos = static_cast<size_t>(at - list.begin());
    list.insert(at, component);
    // Before the one being called (or that one itself, back again): its turn in this pass is over.
    if (b == runningBucket && (pos < next || component == current)) ++next;
}

void Runtime::PhaseList::Remove(const Component* component) {
    const int order = component->Type().ExecutionOrder();
    auto bucket = std::lower_bound(buckets.begin(), buckets.end(), order,
                                   [](const auto& b, int o) { return b.first < o; });
    // Absent components are ignored. A bucket that becomes empty stays in place, so removal does
    // not shift runningBucket.
    if (bucket == buckets.end() || bucket->first != order) return;
    auto& list = bucket->second;
    auto at = std::lower_bound(list.begin(), list.end(), component,
                               [](const Component* a, const Component* c) { return a->InstanceId() < c->InstanceId(); });
    if (at == list.end() || *at != component) return;
    const size_t pos = static_cast<size_t>(at - list.begin());
    list.erase(at);
    // Later entries have moved down by one. With next at 3, removing index 1 brings the uncalled
    // entry from 3 to 2, so next has to follow or that entry would miss its turn.
    if (static_cast<size_t>(bucket - buckets.begin()) == runningBucket && pos < next) --next;
}

// Collects the positions first and erases afterwards, so a removal cannot shift a position still
// to be used. It does not adjust next or runningBucket, hence it must not run while RunPhase is
// walking this list.
void Runtime::PhaseList::Compact(const std::vector<Component*>& dead, uint32_t handler, std::vector<Found>& found) {
    for (const Component* c : dead) {
        if (!c->inPhaseLists || !(c->Type().Handlers() & handler)) continue;
        const int order = c->Type().ExecutionOrder();
        const auto bucket = std::lower_bound(buckets.begin(), buckets.end(), order,
                                             [](const auto& b, int o) { return b.first < o; });
        if (bucket == buckets.end() || bucket->first != order) continue;
        size_t position = 0;
        if (PositionOf(bucket->second, c, [](const Component* e) { return e->InstanceId(); }, position))
            found.emplace_back(static_cast<uint32_t>(bucket - buckets.begin()), position);
    }
    EraseFound(found, [this](uint32_t b) -> std::vector<Component*>& { return buckets[b].second; });
}

// Like Compact, this leaves the cursor of a running pass as it is, so it belongs between passes.
void Runtime::PhaseList::CompactAll() {
    for (auto& [order, list] : buckets) std::erase_if(list, [](const Component* c) { return c->dead; });
}

// Calls one handler on the listed components, bucket by bucket. Insert and Remove correct the
// cursor kept in the list while handlers run, which is why the loops hold no iterators or
// references across a call.
template <void (Component::*Handler)()>
void Runtime::RunPhase(PhaseList& list, const char* name) {
    for (list.runningBucket = 0; list.runningBucket < list.buckets.size(); ++list.runningBucket) {
        // Indexed afresh after every call: a handler may list or unlist components.
        for (list.next = 0; list.next < list.buckets[list.runningBucket].second.size();) {
            // next moves on before the call, so during it next - 1 is the running component's
            // place; Insert and Remove count on that.
            Component* c = list.buckets[list.runningBucket].second[list.next++];
            // Set exactly while the component is enabled on an active object (OnEnable delivered,
            // OnDisable not yet), so the object itself need not be read.
            if (!c->enableDelivered) continue;
            list.current = c;
            Guard(*c, name, [c] { (c->*Handler)(); });
        }
    }
    // Tells Insert and Remove that there is no cursor to correct until the next pass.
    list.runningBucket = PhaseList::NotRunning;
    list.current = nullptr;
}

void Runtime::Frame(float deltaSeconds) {
    // Written as a negated comparison so that NaN, for which every ordering test is false, becomes
    // 0 along with negative values.
    if (!(deltaSeconds >= 0.0f)) deltaSeconds = 0.0f;
    // 1. Time.
    ++time.frameCount;
    time.unscaledDeltaTime = deltaSeconds;
    time.deltaTime = deltaSeconds * time.timeScale;
    // Scaled time: at a time scale of 0 this clock stops, and with it the fixed steps and timed
    // destruction, while unscaledTime goes on.
    time.time += time.deltaTime;
    time.unscaledTime += deltaSeconds;

    // 2. Fixed steps.
    time.fixedAccumulator += time.deltaTime;
    int steps = 0;
    // The small tolerance lets a step run when rounding leaves the sum just short of it. Testing
    // for a positive step length prevents an endless loop, as subtracting 0 would not reduce the
    // accumulator.
    while (time.fixedAccumulator + 1e-9 >= time.fixedDeltaTime && time.fixedDeltaTime > 0.0f) {
        time.fixedAccumulator -= time.fixedDeltaTime;
        // The subtraction above has already happened, so continuing uses up the backlog without
        // running it and none of it carries over to the next frame.
        if (++steps > MaxFixedStepsPerFrame) continue;  // drop the backlog after a stall
        time.inFixedStep = true;
        RunPhase<&Component::FixedUpdate>(fixedUpdateList, "FixedUpdate");
        for (RuntimeSystem* s : systemOrder) s->FixedStep(time.fixedDeltaTime);
        time.inFixedStep = false;
    }

    // 3. Input.
    for (RuntimeSystem* s : systemOrder) s->PollInput();
    // 4. First frames.
    RunStartPass();
    // 5. Per frame.
    RunPhase<&Component::Update>(updateList, "Update");
    // 6. Routines.
    routines.Tick();
    // 7. After all frames.
    RunPhase<&Component::LateUpdate>(lateUpdateList, "LateUpdate");
    // 8. Drawing.
    for (RuntimeSystem* s : systemOrder) s->Draw();

    // 9. Deferred destruction and scene switches.
    if (!timedDestroys.empty()) {
        // Destroy only adds to destroyQueue, so timedDestroys does not change under this loop, and
        // the objects go in the ProcessDestroyQueue call below, still in this frame.
        for (auto& [due, ref] : timedDestroys)
            if (due <= time.time && ref) Destroy(*ref);
        // Also drops entries whose object went away before its time came.
        std::erase_if(timedDestroys, [&](const auto& e) { return e.first <= time.time || !e.second; });
    }
    ProcessDestroyQueue();
    if (!pendingScene.empty()) {
        // The request is taken out before the switch, so a LoadScene call made by a handler of the
        // new scene stays pending for the next frame instead of being wiped.
        const std::string name = std::move(pendingScene);
        pendingScene.clear();
        SwitchScene(name, nullptr);
    }
    if (!pendingLoads.empty()) {
        // At most one asynchronous load completes per frame, in the order requested. This copy of
        // the shared pointer keeps the operation, and the name passed on below, alive after its
        // entry is erased.
        auto due = pendingLoads.front();
        if (due->dueFrame <= time.frameCount) {
            pendingLoads.erase(pendingLoads.begin());
            SwitchScene(due->sceneName, due.get());
            // A failed load leaves done false; whoever waits on the operation has to look at
            // failed as well.
            due->done = !due->failed;
        }
    }
    if (listsNeedCompaction) CompactLists();
    for (RuntimeSystem* s : systemOrder) s->EndFrame();
}

void Runtime::RunFrames(int count, float deltaSeconds) {
    // A quit request is looked at between frames, so the frame in which it is made still runs to
    // its end.
    for (int i = 0; i < count && !quitRequested; ++i) Frame(deltaSeconds);
}

void Runtime::RunStartPass() {
    // A Start handler may create or enable further components. These land in startQueue, not in
    // the batch being walked, and the outer loop starts them in this same pass.
    while (!startQueue.empty()) {
        std::swap(startBatch, startQueue);
        startQueue.clear();
        std::sort(startBatch.begin(), startBatch.end(), ByExecutionOrder);
        for (size_t i = 0; i < startBatch.size(); ++i) {
            Component* c = startBatch[i];
            // Cleared before the checks, so a component skipped for being inactive can be queued
            // again by DeliverEnable.
            c->startQueued = false;
            // Destroyed before its first frame: it never starts.
            if (c->dead || c->started || c->destroyPending) continue;
            // Not active now: it starts when it is enabled again.
            if (!c->enabled || !c->host->activeInHierarchy) continue;
            // Set before the handler so that Start is not entered a second time. Listing the
            // component here also gives it its first Update in this same frame, since the start
            // pass comes before the update phase.
            c->started = true;
            UpdatesAsleepChanged(*c);
            Guard(*c, "Start", [c] { c->Start(); });
        }
        startBatch.clear();
    }
}

void Runtime::List(Component& c) {
    // The type's handler bits choose the lists, so a component without Update takes no place in
    // updateList. Unlist reads the same bits and must find them unchanged.
    const uint32_t handlers = c.Type().Handlers();
    if (handlers & HandlesUpdate) updateList.Insert(&c);
    if (handlers & HandlesLateUpdate) lateUpdateList.Insert(&c);
    if (handlers & HandlesFixedUpdate) fixedUpdateList.Insert(&c);
    c.inPhaseLists = true;
}

void Runtime::Unlist(Component& c) {
    const uint32_t handlers = c.Type().Handlers();
    if (handlers & HandlesUpdate) updateList.Remove(&c);
    if (handlers & HandlesLateUpdate) lateUpdateList.Remove(&c);
    if (handlers & HandlesFixedUpdate) fixedUpdateList.Remove(&c);
    c.inPhaseLists = false;
}

// Lists or unlists the component as its state asks, whatever changed (its sleep, its enable, its
// first frame): it is in the per-frame lists exactly while started, enabled on an active object
// and not asleep, so a switched-off component (a pooled projectile, a closed panel) costs the
// passes nothing. Its place in the order is its creation, so leaving and coming back keeps it.
void Runtime::UpdatesAsleepChanged(Component& c) {
    // Worked out afresh from the flags, and compared with inPhaseLists below, so calling this
    // without a real change does nothing and a component is not listed twice.
    const bool listed = c.started && c.enableDelivered && !c.updatesAsleep && !c.dead;
    if (listed && !c.inPhaseLists)
        List(c);
    else if (!listed && c.inPhaseLists)
        Unlist(c);
}

// ---- Lifecycle ----

void Runtime::DeliverEnable(Component& c) {
    // A component that is not awake yet is passed over here; AwakenComponents makes this call for
    // it once Awake has run.
    if (!c.awake || c.enableDelivered || c.dead) return;
    // Set before OnEnable, so a nested call from the handler returns at once.
    c.enableDelivered = true;
    UpdatesAsleepChanged(c);
    Guard(c, "OnEnable", [&c] { c.OnEnable(); });
    // startQueued keeps a component that is switched off and on again before the start pass from
    // being queued twice. If OnEnable switched it off it is queued all the same, and RunStartPass
    // skips it.
    if (!c.started && !c.startQueued && !c.dead) {
        c.startQueued = true;
        startQueue.push_back(&c);
    }
}

void Runtime::DeliverDisable(Component& c) {
    // Pairs the two handlers: OnDisable is delivered only after an OnEnable, whether the cause is
    // a disabled component, an inactive parent or destruction.
    if (!c.enableDelivered) return;
    c.enableDelivered = false;
    UpdatesAsleepChanged(c);
    // Routines end before the handler runs, so OnDisable does not find them still advancing.
    routines.StopAll(c);
    Guard(c, "OnDisable", [&c] { c.OnDisable(); });
}

void Runtime::Register(Component& c) {
    // Numbers rise with each registration and entries are appended, which keeps liveComponents and
    // the per-type lists sorted for the binary search in CompactLists.
    c.registration = ++registrations;
    liveComponents.push_back(&c);
    const uint32_t index = c.type->Index();
    // Room for every type made so far: the first scene meets most of them.
    if (byType.size() <= index) byType.resize(std::max<size_t>(index + 1, ComponentType::Count() + 16));
    TypeList& list = byType[index];
    if (!list.type) {
        list.type = c.type;
        liveTypes.push_back(index);
        // A new version makes the results cached by TypesOf stale, because the new type may belong
        // to some of them.
        ++typesVersion;
    } else if (list.unresolved) {
        // TypesOf could not classify this type while it had no component. Now there is one to ask,
        // so the cached answers must be worked out again.
        list.unresolved = false;
        ++typesVersion;
    }
    list.components.push_back(&c);
}

// Answers which registered types count as the target, cached until typesVersion changes. The
// returned reference points into targetTypes, so a later call that grows this vector invalidates
// it.
const std::vector<uint32_t>& Runtime::TypesOf(uint32_t target, bool (*isKind)(Component&)) const {
    // Grows at least twofold: with 4 entries, target 4 makes room for 8, so rising targets do not
    // cause a resize each time.
    if (targetTypes.size() <= target) targetTypes.resize(std::max<size_t>(target + 1, 2 * targetTypes.size()));
    TargetTypes& entry = targetTypes[target];
    if (entry.version == typesVersion) return entry.types;
    entry.types.clear();
    for (const uint32_t index : liveTypes) {
        TypeList& list = byType[index];
        // A negative answer means the type alone cannot tell; then isKind tests one of its
        // components, whose result stands for the whole type.
        int kind = list.type->IsA(target);
        if (kind < 0) {
            if (list.components.empty()) {
                // Told again once a component of this type is registered.
                list.unresolved = true;
                continue;
            }
            kind = isKind(*list.components.front()) ? 1 : 0;
        }
        if (kind) entry.types.push_back(index);
    }
    entry.version = typesVersion;
    return entry.types;
}

// Registers before waking, so the component can already be found through the type lists while its
// own Awake runs.
void Runtime::ComponentAdded(Component& c) {
    Register(c);
    std::vector<Component*> one{&c};
    AwakenComponents(one);
}

void Runtime::ActivationChanged(SceneObject& object) {
    // The scratch vectors serve as stacks. A handler may switch another object and re-enter this
    // method; the inner call works above these marks and cuts back to its own, leaving the outer
    // ranges intact. Entries are read by index because an inner call may reallocate the vectors.
    const size_t onStart = turnedOnScratch.size(), offStart = turnedOffScratch.size();
    object.RefreshActiveInHierarchy(object.parent ? object.parent->activeInHierarchy : true, &turnedOnScratch,
                                    &turnedOffScratch);
    const size_t onEnd = turnedOnScratch.size(), offEnd = turnedOffScratch.size();
    // Switched-off components hear of it before those switched on.
    for (size_t i = offStart; i < offEnd; ++i) DeliverDisable(*turnedOffScratch[i]);
    for (size_t i = onStart; i < onEnd; ++i) {
        Component* c = turnedOnScratch[i];
        // A handler above may have switched it off again.
        if (c->enabled && c->host->activeInHierarchy) DeliverEnable(*c);
    }
    turnedOnScratch.resize(onStart);
    turnedOffScratch.resize(offStart);
}

void Runtime::EnabledChanged(Component& c) {
    if (c.dead) return;
    // Both delivery methods ignore a state already delivered, so setting enabled to the value it
    // has causes no second handler call.
    if (c.enabled && c.host->activeInHierarchy)
        DeliverEnable(c);
    else
        DeliverDisable(c);
}

// Runs no handlers. Callers register the whole tree first and awaken it afterwards, so an Awake
// handler can find parts of the tree whose own turn has not come.
void Runtime::RegisterTree(SceneObject& root) {
    root.ForEachInTree([&](SceneObject& o) {
        o.registration = ++objectRegistrations;
        liveObjects.push_back(&o);
        IndexTag(o);
        for (auto& c : o.components) Register(*c);
    });
}

void Runtime::AwakenTree(SceneObject& root) {
    const size_t start = treeScratch.size();
    root.ForEachInTree([&](SceneObject& o) {
        for (auto& c : o.components) treeScratch.push_back(c.get());
    });
    // Copied out of the shared scratch, because an Awake handler may instantiate another tree and
    // use that scratch itself.
    std::vector<Component*> batch(treeScratch.begin() + static_cast<std::ptrdiff_t>(start), treeScratch.end());
    treeScratch.resize(start);
    AwakenComponents(batch);
}

void Runtime::AwakenComponents(std::vector<Component*>& batch) {
    // The stable sort keeps the tree's walking order among components of equal execution order.
    std::stable_sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) {
        return a->Type().ExecutionOrder() < b->Type().ExecutionOrder();
    });
    // Each component gets Awake and then OnEnable before the next one's Awake. Awake also runs for
    // disabled components and inactive objects; just OnEnable waits for them to become active.
    for (Component* c : batch) {
        if (c->dead || c->awake) continue;
        c->awake = true;
        Guard(*c, "Awake", [c] { c->Awake(); });
        // Checked after Awake, since that handler may have disabled the component or switched its
        // object off.
        if (!c->dead && c->enabled && c->host->activeInHierarchy) DeliverEnable(*c);
    }
}

// ---- Objects ----

SceneObject& Runtime::Place(std::unique_ptr<SceneObject> object, SceneObject* parent, Scene& scene) {
    // Kept because the owning pointer is moved into the parent's children or the scene's roots
    // below. With a parent, the parent's scene is used and the scene argument is ignored.
    SceneObject& ref = *object;
    if (parent) {
        object->parent = parent;
        object->AttachTo(parent->scene, this);
        parent->children.push_back(std::move(object));
    } else {
        object->parent = nullptr;
        object->AttachTo(&scene, this);
        scene.roots.push_back(std::move(object));
    }
    ref.activeInHierarchy = !ref.activeSelf;  // force a full recompute below
    // Without output lists no enable or disable is delivered here; for a clone that is left to
    // AwakenTree, after registration.
    ref.RefreshActiveInHierarchy(parent ? parent->activeInHierarchy : true, nullptr, nullptr);
    ref.MarkTransformDirty();
    return ref;
}

SceneObject& Runtime::CreateObject(std::string name, SceneObject* parent) {
    // A template is not a valid parent for a live object, so the new one becomes a root of the
    // active scene instead.
    if (parent && parent->IsTemplate()) parent = nullptr;
    auto object = std::make_unique<SceneObject>(std::move(name));
    SceneObject& ref = Place(std::move(object), parent, *activeScene);
    ref.registration = ++objectRegistrations;
    liveObjects.push_back(&ref);
    IndexTag(ref);
    return ref;
}

SceneObject& Runtime::Instantiate(const SceneObject& original, SceneObject* parent) {
    if (parent && parent->IsTemplate()) parent = nullptr;
    CloneMap map;
    auto clone = Trees().Clone(original, map);
    clone->name = original.Name() + "(Clone)";
    // Placed and registered before it is awakened: handlers need the parent, the scene and the
    // search lists in place.
    SceneObject& ref = Place(std::move(clone), parent, *activeScene);
    RegisterTree(ref);
    AwakenTree(ref);
    return ref;
}

SceneObject& Runtime::Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                                  SceneObject* parent) {
    if (parent && parent->IsTemplate()) parent = nullptr;
    CloneMap map;
    auto clone = Trees().Clone(original, map);
    clone->name = original.Name() + "(Clone)";
    SceneObject& ref = Place(std::move(clone), parent, *activeScene);
    // Applied once the parent is known and before AwakenTree, so Awake and OnEnable see the final
    // position and rotation.
    ref.SetPositionAndRotation(position, rotation);
    RegisterTree(ref);
    AwakenTree(ref);
    return ref;
}

void Runtime::Destroy(SceneObject& object) {
    if (object.IsTemplate()) {
        Debug::LogError("a template cannot be destroyed ('" + object.Path() + "')");
        return;
    }
    if (object.destroyPending || object.dead) return;
    // Keeps a second call from queueing the object again and hides it from Find and the tag
    // searches at once, though its handlers and removal wait for the frame's end. Its children are
    // marked later, in DestroyTreeNow.
    object.destroyPending = true;
    destroyQueue.emplace_back(&object);
}

void Runtime::Destroy(Component& component) {
    if (component.host->IsTemplate() || component.destroyPending || component.dead) return;
    component.destroyPending = true;
    destroyQueue.emplace_back(&component);
}

void Runtime::Destroy(SceneObject& object, float seconds) {
    if (object.IsTemplate()) return;
    // The due time is in scaled game time. A delay of 0 used during a frame is due at the end of
    // that frame.
    timedDestroys.emplace_back(time.time + seconds, Ref<SceneObject>(&object));
}

void Runtime::DontDestroyOnLoad(SceneObject& object) {
    // The whole tree moves, even when the call names a child deep inside it.
    SceneObject& root = object.Root();
    // A root that has already moved is no longer in the active scene, so a repeated call does
    // nothing.
    if (root.scene != activeScene.get()) return;
    auto owned = TakeOut(root);
    if (!owned) return;
    owned->AttachTo(survivorScene.get(), this);
    survivorScene->roots.push_back(std::move(owned));
}

// Hands ownership to the caller: dropping the result would free the object. Null means that it was
// found neither under a parent nor among its scene's roots.
std::unique_ptr<SceneObject> Runtime::TakeOut(SceneObject& object) {
    if (object.parent) return object.parent->DetachChild(object);
    if (!object.scene) return nullptr;
    auto& roots = object.scene->roots;
    auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& r) { return r.get() == &object; });
    if (it == roots.end()) return nullptr;
    auto owned = std::move(*it);
    roots.erase(it);
    return owned;
}

void Runtime::ProcessDestroyQueue() {
    if (destroyQueue.empty()) return;
    // Holds removed trees until the loop and compaction are over, as the lists still contain raw
    // pointers to them.
    std::vector<std::unique_ptr<SceneObject>> graveyard;
    // Handlers may destroy more; those are processed in this same pass.
    for (size_t i = 0; i < destroyQueue.size(); ++i) {
        Object* target = destroyQueue[i].Get();
        if (!target) continue;
        if (auto* object = dynamic_cast<SceneObject*>(target))
            DestroyTreeNow(*object, graveyard);
        else if (auto* component = dynamic_cast<Component*>(target))
            DestroyComponentNow(*component);
    }
    destroyQueue.clear();
    CompactLists();
    graveyard.clear();
}

// Tears down a tree in steps: OnDisable for its components, then OnDestroy, then the dead marks on
// its objects, and last the move to the caller's graveyard. The caller must run CompactLists
// before emptying that graveyard.
void Runtime::DestroyTreeNow(SceneObject& object, std::vector<std::unique_ptr<SceneObject>>& graveyard) {
    if (object.dead) return;
    // Gathered first, so the handlers below do not run in the middle of a walk over the tree.
    std::vector<Component*> components;
    object.ForEachInTree([&](SceneObject& o) {
        o.destroyPending = true;
        for (auto& c : o.components) components.push_back(c.get());
    });
    for (Component* c : components) DeliverDisable(*c);
    for (Component* c : components) {
        // Needed although DeliverDisable stops routines too: it returns early if no enable was
        // delivered, and OnDisable may have started new ones.
        routines.StopAll(*c);
        // OnDestroy is reserved for components that had their Awake; one that was never awakened
        // goes silently.
        if (c->awake && !c->dead) Guard(*c, "OnDestroy", [c] { c->OnDestroy(); });
        if (!c->dead) deadComponents.push_back(c);
        c->dead = true;
    }
    object.ForEachInTree([&](SceneObject& o) {
        if (!o.dead) deadObjects.push_back(&o);
        o.dead = true;
        o.ReleaseHandles();
        for (auto& c : o.components) c->ReleaseHandles();
    });
    listsNeedCompaction = true;
    if (auto owned = TakeOut(object)) graveyard.push_back(std::move(owned));
}

// Unlike a tree, a single component has no graveyard: it is freed by the last statement, so it
// must not be used after this call.
void Runtime::DestroyComponentNow(Component& c) {
    if (c.dead) return;
    DeliverDisable(c);
    routines.StopAll(c);
    if (c.awake) Guard(c, "OnDestroy", [&c] { c.OnDestroy(); });
    c.dead = true;
    deadComponents.push_back(&c);
    c.ReleaseHandles();
    listsNeedCompaction = true;
    // Lists still point at it until compaction; free it afterwards.
    CompactLists();
    auto& list = c.host->components;
    // Raised along with the change to the component list, so a holder of the old version number
    // can tell that the list is different.
    ++c.host->componentsVersion;
    std::erase_if(list, [&](const auto& p) { return p.get() == &c; });
}

// Drops dead objects and components from the live, tag, type, phase and start lists. The dead must
// still be allocated, because their flags, tags and registration numbers are read here.
void Runtime::CompactLists() {
    auto isDead = [](const auto* entry) { return entry->dead; };
    auto byObjectRegistration = [](const SceneObject* e) { return e->registration; };
    // With 100 objects listed, 6 dead give 96 and are looked up one by one; 7 give 112 and the
    // lists are swept whole. Components are judged separately by the same rule below.
    if (deadObjects.size() * FewDeadFactor >= liveObjects.size()) {
        std::erase_if(liveObjects, isDead);
        for (TagIndex& index : tagIndices) std::erase_if(index.objects, isDead);
    } else {
        // Positions are gathered from the unchanged list and erased together afterwards, since
        // erasing one by one would shift those found earlier.
        for (const SceneObject* o : deadObjects)
            if (size_t at = 0; PositionOf(liveObjects, o, byObjectRegistration, at)) compactScratch.emplace_back(0, at);
        EraseFound(compactScratch, [this](uint32_t) -> std::vector<SceneObject*>& { return liveObjects; });
        // Here the first number of a pair is the tag index to erase from; an object is looked up
        // only under the tag it has now, which TagChanged keeps true.
        for (const SceneObject* o : deadObjects)
            for (uint32_t i = 0; i < tagIndices.size(); ++i)
                if (size_t at = 0; tagIndices[i].tag == o->tag && PositionOf(tagIndices[i].objects, o, byObjectRegistration, at))
                    compactScratch.emplace_back(i, at);
        EraseFound(compactScratch, [this](uint32_t i) -> std::vector<SceneObject*>& { return tagIndices[i].objects; });
    }
    if (deadComponents.size() * FewDeadFactor >= liveComponents.size()) {
        // Many at once (a scene's end): one pass over everything.
        std::erase_if(liveComponents, isDead);
        for (const uint32_t index : liveTypes) std::erase_if(byType[index].components, isDead);
        updateList.CompactAll();
        lateUpdateList.CompactAll();
        fixedUpdateList.CompactAll();
    } else if (!deadComponents.empty()) {
        auto byRegistration = [](const Component* e) { return e->registration; };
        for (const Component* c : deadComponents)
            if (size_t at = 0; PositionOf(liveComponents, c, byRegistration, at)) compactScratch.emplace_back(0, at);
        EraseFound(compactScratch, [this](uint32_t) -> std::vector<Component*>& { return liveComponents; });
        // The type's index serves as the group number, so one EraseFound call handles the lists of
        // several types.
        for (const Component* c : deadComponents) {
            const uint32_t index = c->type->Index();
            if (size_t at = 0; PositionOf(byType[index].components, c, byRegistration, at))
                compactScratch.emplace_back(index, at);
        }
        EraseFound(compactScratch, [this](uint32_t index) -> std::vector<Component*>& { return byType[index].components; });
        updateList.Compact(deadComponents, HandlesUpdate, compactScratch);
        lateUpdateList.Compact(deadComponents, HandlesLateUpdate, compactScratch);
        fixedUpdateList.Compact(deadComponents, HandlesFixedUpdate, compactScratch);
    }
    // A component destroyed before its first frame is still queued for Start and would leave a
    // dangling pointer behind.
    if (!startQueue.empty()) std::erase_if(startQueue, isDead);
    deadObjects.clear();
    deadComponents.clear();
    listsNeedCompaction = false;
}

// ---- Searches ----

void Runtime::IndexTag(SceneObject& object) {
    // Only tags that were searched before have an index; others are gathered by Tagged when first
    // asked for. Appending keeps the order, because a newly registered object has the highest
    // registration number so far.
    for (TagIndex& index : tagIndices)
        if (index.tag == object.tag) index.objects.push_back(&object);
}

// Expects the object to carry its new tag already, and previous to differ from it: with equal tags
// the first branch would take the object out and nothing would put it back.
void Runtime::TagChanged(SceneObject& object, const std::string& previous) {
    auto byRegistration = [](const SceneObject* e) { return e->registration; };
    for (TagIndex& index : tagIndices) {
        if (index.tag == previous) {
            if (size_t at = 0; PositionOf(index.objects, &object, byRegistration, at))
                index.objects.erase(index.objects.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (index.tag == object.tag) {
            // Inserted by registration number rather than appended: CompactLists needs the order
            // for its binary search, and FindWithTag returns the first match. An object registered
            // as number 5 goes between numbers 3 and 9.
            const auto at = std::lower_bound(index.objects.begin(), index.objects.end(), object.registration,
                                             [&](const SceneObject* e, uint64_t r) { return byRegistration(e) < r; });
            index.objects.insert(at, &object);
        }
    }
}

// The reference points into tagIndices, so finish with it before searching for a new tag, which
// may reallocate that vector, or changing the tagged objects.
const std::vector<SceneObject*>& Runtime::Tagged(std::string_view tag) const {
    for (const TagIndex& index : tagIndices)
        if (index.tag == tag) return index.objects;
    // First search for this tag: gathered once, then kept up to date.
    TagIndex& index = tagIndices.emplace_back();
    // The index is kept even if no object matches, so repeated searches for an unused tag do not
    // scan the live objects again.
    index.tag = std::string(tag);
    for (SceneObject* o : liveObjects)
        if (!o->dead && o->tag == tag) index.objects.push_back(o);
    return index.objects;
}

SceneObject* Runtime::Find(std::string_view nameOrPath) const {
    ++sceneSearches;
    const size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        // For "A/B/C" the root is "A" and "B/C" is looked up below it. Surviving objects are tried
        // before the active scene, and an inactive match in the first does not stop the search in
        // the second.
        const std::string_view rootName = nameOrPath.substr(0, slash);
        for (Scene* scene : {survivorScene.get(), activeScene.get()})
            if (SceneObject* root = scene->FindRoot(rootName))
                if (SceneObject* found = root->FindChild(nameOrPath.substr(slash + 1));
                    found && found->ActiveInHierarchy())
                    return found;
        return nullptr;
    }
    // A plain name matches at any depth. Among equals the one registered first wins, as
    // liveObjects is in registration order.
    for (SceneObject* o : liveObjects)
        if (!o->dead && !o->destroyPending && o->activeInHierarchy && o->Name() == nameOrPath) return o;
    return nullptr;
}

SceneObject* Runtime::FindWithTag(std::string_view tag) const {
    ++sceneSearches;
    for (SceneObject* o : Tagged(tag))
        if (!o->dead && !o->destroyPending && o->activeInHierarchy) return o;
    return nullptr;
}

std::vector<SceneObject*> Runtime::FindObjectsWithTag(std::string_view tag) const {
    ++sceneSearches;
    // A copy, so the caller may destroy or retag the objects while walking it.
    std::vector<SceneObject*> result;
    for (SceneObject* o : Tagged(tag))
        if (!o->dead && !o->destroyPending && o->activeInHierarchy) result.push_back(o);
    return result;
}

size_t Runtime::LiveObjectCount() const {
    // Dead entries stay in the list until the next compaction, so its size alone could be too
    // high.
    return static_cast<size_t>(std::count_if(liveObjects.begin(), liveObjects.end(), [](auto* o) { return !o->dead; }));
}
size_t Runtime::LiveComponentCount() const {
    return static_cast<size_t>(
        std::count_if(liveComponents.begin(), liveComponents.end(), [](auto* c) { return !c->dead; }));
}

// ---- Scenes ----

void Runtime::LoadScene(std::string name) { pendingScene = std::move(name); }

std::shared_ptr<SceneLoadOperation> Runtime::LoadSceneAsync(std::string name) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneName = std::move(name);
    // Requested in frame 10, the load is due at the end of frame 11. Loading itself then happens
    // in one go inside SwitchScene.
    op->dueFrame = time.frameCount + 1;
    pendingLoads.push_back(op);
    return op;
}

uint64_t Runtime::AddSceneLoadedListener(std::function<void(Scene&)> listener) {
    const uint64_t id = nextSceneListenerId++;
    sceneLoadedListeners.emplace_back(id, std::move(listener));
    return id;
}

void Runtime::RemoveSceneLoadedListener(uint64_t id) {
    // An unknown id matches nothing and is ignored.
    std::erase_if(sceneLoadedListeners, [id](const auto& entry) { return entry.first == id; });
}

void Runtime::SwitchScene(const std::string& name, SceneLoadOperation* operation) {
    std::unique_ptr<Scene> next;
    try {
        // Loaded before the old scene is touched: if this throws, the error is logged and the
        // current scene simply goes on.
        next = Trees().LoadScene(*this, name);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("scene '") + name + "' was not loaded: " + e.what());
        // The operation is null for a plain LoadScene, where the log entry is the sole sign of
        // failure.
        if (operation) operation->failed = true;
        return;
    }
    // The old scene goes first, all but its survivors.
    std::vector<std::unique_ptr<SceneObject>> graveyard;
    while (!activeScene->roots.empty()) DestroyTreeNow(*activeScene->roots.back(), graveyard);
    // Compaction has to come before the old objects are freed, because it still reads them.
    CompactLists();
    graveyard.clear();

    activeScene = std::move(next);
    // One batch for the whole scene, so execution order holds across its roots and not just within
    // each of them. Waking them after the loop also keeps handlers from adding roots while the
    // roots are being walked.
    std::vector<Component*> batch;
    for (auto& root : activeScene->roots) {
        root->AttachTo(activeScene.get(), this);
        root->activeInHierarchy = !root->activeSelf;
        root->RefreshActiveInHierarchy(true, nullptr, nullptr);
        RegisterTree(*root);
        root->ForEachInTree([&](SceneObject& o) {
            for (auto& c : o.components) batch.push_back(c.get());
        });
    }
    AwakenComponents(batch);
    // A copy: listeners may add or remove listeners.
    const auto listeners = sceneLoadedListeners;
    // Because of the copy, a listener added during this round is first called at the next switch,
    // and one removed by an earlier listener is still called this time. Listeners run after the
    // scene's components are awake and before the systems are told.
    for (const auto& [id, listener] : listeners) listener(*activeScene);
    for (RuntimeSystem* s : systemOrder) s->SceneLoaded(*activeScene);
}

// ---- Notifications ----

void Runtime::NotifyPause(bool paused) {
    // Indexed with the size read anew, since a handler may create components and so grow the list.
    // Disabled components are notified too, as long as they are awake.
    for (size_t i = 0; i < liveComponents.size(); ++i) {
        Component* c = liveComponents[i];
        if (c->dead || !c->awake) continue;
        Guard(*c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
    }
}

void Runtime::Quit() {
    if (quitRequested) return;
    // Set before the handlers run, so a Quit call from one of them returns at once and the
    // notification is not repeated. RunFrames reads it to stop.
    quitRequested = true;
    for (size_t i = 0; i < liveComponents.size(); ++i) {
        Component* c = liveComponents[i];
        if (c->dead || !c->awake) continue;
        Guard(*c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
    }
}

}  // namespace Engine
