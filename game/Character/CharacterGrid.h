#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace Engine {
class Runtime;
}

namespace Development::Character {

class Character;

// Where the characters of a list (the room's) stand, sorted into square cells of the ground
// plane, so that a search around a point reads only the characters near it instead of the whole
// list: the cost of one search stays the same however many characters there are.
//
// The grid is rebuilt by Refresh when the list changed or when any listed character moved since
// the last build (its objects count their moves in the runtime, see SceneObject::SetWatchMoves);
// otherwise Refresh costs one look over the list. A build costs in proportion to the list.
// Searches read the characters live, so the dead, the hidden and the destroyed are the caller's
// to skip. No allocation once its storage has grown to the list.
class CharacterGrid {
public:
    static constexpr float CellSize = 8.0f;  // world units
    // Shorter lists are simply walked: a look at every entry is then cheaper than the cells.
    static constexpr size_t GridFrom = 16;

    void Refresh(const std::vector<Engine::Ref<Character>>& characters, Engine::Runtime& runtime);

    // Calls visit(index, character) once for every character of `characters` (the list of the
    // last Refresh) that may stand within `radius` of `center` on the ground plane, in no
    // particular order; `index` is its place in the list, `character` its live target (null
    // once destroyed). The caller measures the distance; `visit` must not search this grid.
    template <class Visit>
    void ForEachNear(const std::vector<Engine::Ref<Character>>& characters, Engine::Vector3 center, float radius,
                     Visit&& visit) const;

    // Builds since the grid was made, for tests and benchmarks.
    uint64_t Builds() const { return builds; }
    // Changes with every Refresh that found the list changed (not with moves): a copy of the
    // list taken at one value still matches it, index for index, while this stays.
    uint64_t ListChanges() const { return listChanges; }

private:
    static constexpr uint32_t Unplaced = UINT32_MAX;  // not in any cell: visited by every search

    bool SameList(const std::vector<Engine::Ref<Character>>& characters, const Engine::Runtime& runtime) const;
    // The cell along one axis, or false for a coordinate too far out to have one.
    static bool CellAlong(float coordinate, int64_t& cell) {
        if (!(std::fabs(coordinate) < 1e9f)) return false;
        cell = static_cast<int64_t>(std::floor(coordinate / CellSize));
        return true;
    }
    // Cells share the buckets of a table about twice as long as the list; a search reads each
    // bucket it meets once.
    uint32_t BucketOf(int64_t x, int64_t z) const {
        const uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(z) * 0xC2B2AE3D27D4EB4Full;
        return static_cast<uint32_t>((h >> 32) & bucketMask);
    }

    std::vector<unsigned char> listed;  // the list's handles as last built, byte for byte
    std::vector<uint32_t> bucketStart; // buckets + 1 offsets into `byBucket`
    std::vector<uint32_t> byBucket;    // list indices, bucket by bucket
    std::vector<uint32_t> unplaced;    // list indices of characters with no cell
    std::vector<uint32_t> bucketOf;    // scratch of a build: each index's bucket
    mutable std::vector<uint32_t> searchedIn;  // per bucket: the search that last read it
    mutable uint32_t searches = 0;
    uint32_t bucketMask = 0;
    bool walk = true;  // the list is short (or unbuilt): searches walk it
    const Engine::Runtime* builtFor = nullptr;
    uint64_t builtAtMoves = 0;
    uint64_t builds = 0;
    uint64_t listChanges = 0;
};

template <class Visit>
void CharacterGrid::ForEachNear(const std::vector<Engine::Ref<Character>>& characters, Engine::Vector3 center, float radius,
                                Visit&& visit) const {
    const size_t known = listed.size() / sizeof(Engine::Ref<Character>);
    const size_t count = characters.size() < known ? characters.size() : known;
    // A little wider than asked, so that rounding at a cell's edge cannot leave a candidate out.
    const float reach = radius * 1.001f + 0.01f;
    int64_t x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    const bool local = !walk && CellAlong(center.x - reach, x0) && CellAlong(center.x + reach, x1) &&
                       CellAlong(center.z - reach, z0) && CellAlong(center.z + reach, z1) &&
                       (x1 - x0 + 1) * (z1 - z0 + 1) <= static_cast<int64_t>(bucketMask) + 1;
    if (!local) {
        for (size_t i = 0; i < count; ++i) visit(i, characters[i].Get());
        return;
    }
    if (++searches == 0) {  // wrapped around: forget which search read what
        std::fill(searchedIn.begin(), searchedIn.end(), 0u);
        searches = 1;
    }
    for (int64_t z = z0; z <= z1; ++z)
        for (int64_t x = x0; x <= x1; ++x) {
            const uint32_t bucket = BucketOf(x, z);
            if (searchedIn[bucket] == searches) continue;
            searchedIn[bucket] = searches;
            for (uint32_t at = bucketStart[bucket]; at < bucketStart[bucket + 1]; ++at) {
                const uint32_t i = byBucket[at];
                if (i < count) visit(static_cast<size_t>(i), characters[i].Get());
            }
        }
    for (const uint32_t i : unplaced)
        if (i < count) visit(static_cast<size_t>(i), characters[i].Get());
}

}  // namespace Development::Character
