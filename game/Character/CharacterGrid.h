#pragma once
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
    static constexpr float CellSize = 8.0f;  // world units, the finest; coarser when the crowd is spread wide
    static constexpr float CoarsestCell = 32.0f;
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
    // The cells [first, last] of one axis (`cells` long, from `origin`) that the span
    // [from, to] meets; false when it meets none. Computed in double, where a float
    // coordinate's offset from the origin is exact.
    bool CellsAlong(double from, double to, double origin, int64_t cells, int64_t& first, int64_t& last) const {
        const double a = (from - origin) / cellSize, b = (to - origin) / cellSize;
        if (!(a <= b) || b < 0.0 || a >= static_cast<double>(cells)) return false;
        first = a <= 0.0 ? 0 : static_cast<int64_t>(std::floor(a));
        last = b >= static_cast<double>(cells - 1) ? cells - 1 : static_cast<int64_t>(std::floor(b));
        return true;
    }

    std::vector<unsigned char> listed;  // the list's handles as last built, byte for byte
    // The cells cover the box around the placed characters, row by row (z), each row `columns`
    // cells along x; a row's cells lie side by side in `byCell`, so a search reads one span of
    // it per row it meets.
    std::vector<uint32_t> cellStart;  // cells + 1 offsets into `byCell`
    std::vector<uint32_t> byCell;     // list indices, cell by cell
    std::vector<uint32_t> unplaced;   // list indices of characters with no cell
    std::vector<uint32_t> cellOf;     // scratch of a build: each index's cell
    std::vector<float> alongX, alongZ;  // scratch of a build: where the placed ones stand
    double originX = 0, originZ = 0;  // the corner of the first cell
    double cellSize = CellSize;
    int64_t columns = 0, rows = 0;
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
    const double reach = static_cast<double>(radius) * 1.001 + 0.01;
    if (walk || !(std::fabs(center.x) < 1e9f) || !(std::fabs(center.z) < 1e9f) || !(reach >= 0.0)) {
        for (size_t i = 0; i < count; ++i) visit(i, characters[i].Get());
        return;
    }
    int64_t x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    if (CellsAlong(center.x - reach, center.x + reach, originX, columns, x0, x1) &&
        CellsAlong(center.z - reach, center.z + reach, originZ, rows, z0, z1))
        for (int64_t z = z0; z <= z1; ++z) {
            const size_t row = static_cast<size_t>(z * columns);
            const uint32_t end = cellStart[row + static_cast<size_t>(x1) + 1];
            for (uint32_t at = cellStart[row + static_cast<size_t>(x0)]; at < end; ++at) {
                const uint32_t i = byCell[at];
                if (i < count) visit(static_cast<size_t>(i), characters[i].Get());
            }
        }
    for (const uint32_t i : unplaced)
        if (i < count) visit(static_cast<size_t>(i), characters[i].Get());
}

}  // namespace Development::Character
