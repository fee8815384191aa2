#include "Character/CharacterGrid.h"

#include <cstring>

#include "Character/Character.h"
#include "engine/core/Runtime.h"

namespace Development::Character {

bool CharacterGrid::SameList(const std::vector<Engine::Ref<Character>>& characters, const Engine::Runtime& runtime) const {
    // Compared as bytes (each handle's target and liveness block): searches ask on every call,
    // and this is the one look at the whole list they pay.
    const size_t bytes = characters.size() * sizeof(Engine::Ref<Character>);
    return builds > 0 && builtFor == &runtime && listed.size() == bytes &&
           (bytes == 0 || std::memcmp(listed.data(), static_cast<const void*>(characters.data()), bytes) == 0);
}

void CharacterGrid::Refresh(const std::vector<Engine::Ref<Character>>& characters, Engine::Runtime& runtime) {
    const bool sameList = SameList(characters, runtime);
    // A walked list is read live: moves do not matter to it.
    if (sameList && (walk || builtAtMoves == runtime.WatchedMoves())) return;
    if (!sameList) ++listChanges;
    const size_t count = characters.size();
    listed.resize(count * sizeof(Engine::Ref<Character>));
    if (count > 0) std::memcpy(listed.data(), static_cast<const void*>(characters.data()), listed.size());
    builtFor = &runtime;
    ++builds;
    walk = count < GridFrom;
    if (walk) return;

    size_t buckets = 16;
    while (buckets < 2 * count) buckets *= 2;
    bucketMask = static_cast<uint32_t>(buckets - 1);
    if (searchedIn.size() != buckets) {
        searchedIn.assign(buckets, 0u);
        searches = 0;
    }
    bucketStart.assign(buckets + 1, 0u);
    bucketOf.resize(count);
    unplaced.clear();
    size_t placed = 0;
    for (size_t i = 0; i < count; ++i) {
        bucketOf[i] = Unplaced;
        Character* c = characters[i].Get();
        if (!c) continue;  // destroyed: nothing to find
        Engine::SceneObject& host = c->Host();
        host.SetWatchMoves(true);
        const Engine::Vector3 p = host.Position();
        int64_t x = 0, z = 0;
        if (!CellAlong(p.x, x) || !CellAlong(p.z, z)) {
            unplaced.push_back(static_cast<uint32_t>(i));
            continue;
        }
        bucketOf[i] = BucketOf(x, z);
        ++bucketStart[bucketOf[i] + 1];
        ++placed;
    }
    for (size_t b = 0; b < buckets; ++b) bucketStart[b + 1] += bucketStart[b];
    // Each bucket is filled from its end, the offset after it counting down to the bucket's
    // first place (in list order within the bucket); then every offset moves down one.
    byBucket.resize(placed);
    for (size_t i = count; i-- > 0;)
        if (bucketOf[i] != Unplaced) byBucket[--bucketStart[bucketOf[i] + 1]] = static_cast<uint32_t>(i);
    for (size_t b = 0; b < buckets; ++b) bucketStart[b] = bucketStart[b + 1];
    bucketStart[buckets] = static_cast<uint32_t>(placed);
    builtAtMoves = runtime.WatchedMoves();
}

}  // namespace Development::Character
