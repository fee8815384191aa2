#include "Character/CharacterGrid.h"

#include <algorithm>
#include <cmath>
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

    // The box around everyone placed, in cells no more than a few per character: coarser when
    // the crowd is spread wide. Past the coarsest, the box is the one around the crowd's middle
    // (the median on each axis), and whoever stands outside it is visited by every search, so a
    // straggler far out cannot stretch the cells over the whole crowd.
    const size_t mostCells = 4 * count;
    cellStart.reserve(mostCells + 1);
    cellOf.resize(count);
    unplaced.clear();
    alongX.clear();
    alongZ.clear();
    for (size_t i = 0; i < count; ++i) {
        cellOf[i] = Unplaced;
        Character* c = characters[i].Get();
        if (!c) continue;  // destroyed: nothing to find
        Engine::SceneObject& host = c->Host();
        host.SetWatchMoves(true);
        const Engine::Vector3 p = host.Position();
        if (!(std::fabs(p.x) < 1e9f) || !(std::fabs(p.z) < 1e9f)) {
            unplaced.push_back(static_cast<uint32_t>(i));
            continue;
        }
        cellOf[i] = 0;  // placed; its cell follows once the box is known
        alongX.push_back(p.x);
        alongZ.push_back(p.z);
    }
    double minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    if (!alongX.empty()) {
        const auto [lowX, highX] = std::minmax_element(alongX.begin(), alongX.end());
        const auto [lowZ, highZ] = std::minmax_element(alongZ.begin(), alongZ.end());
        minX = *lowX, maxX = *highX, minZ = *lowZ, maxZ = *highZ;
    }
    cellSize = CellSize;
    auto cellsOver = [&](double span) { return static_cast<int64_t>(std::floor(span / cellSize)) + 1; };
    while (static_cast<uint64_t>(cellsOver(maxX - minX)) * static_cast<uint64_t>(cellsOver(maxZ - minZ)) > mostCells &&
           cellSize < CoarsestCell)
        cellSize *= 2;
    columns = cellsOver(maxX - minX);
    rows = cellsOver(maxZ - minZ);
    originX = minX;
    originZ = minZ;
    if (static_cast<uint64_t>(columns) * static_cast<uint64_t>(rows) > mostCells) {
        const auto side = static_cast<int64_t>(std::sqrt(static_cast<double>(mostCells)));
        const size_t middle = alongX.size() / 2;
        std::nth_element(alongX.begin(), alongX.begin() + static_cast<std::ptrdiff_t>(middle), alongX.end());
        std::nth_element(alongZ.begin(), alongZ.begin() + static_cast<std::ptrdiff_t>(middle), alongZ.end());
        const double half = 0.5 * static_cast<double>(side) * cellSize;
        if (columns > side) columns = side, originX = alongX[middle] - half;
        if (rows > side) rows = side, originZ = alongZ[middle] - half;
    }
    const size_t cells = static_cast<size_t>(columns * rows);
    cellStart.assign(cells + 1, 0u);
    size_t placed = 0;
    for (size_t i = 0; i < count; ++i) {
        if (cellOf[i] == Unplaced) continue;
        const Engine::Vector3 p = characters[i]->Host().Position();
        const double x = std::floor((p.x - originX) / cellSize), z = std::floor((p.z - originZ) / cellSize);
        if (!(x >= 0.0 && x < static_cast<double>(columns) && z >= 0.0 && z < static_cast<double>(rows))) {
            cellOf[i] = Unplaced;  // outside the box
            unplaced.push_back(static_cast<uint32_t>(i));
            continue;
        }
        cellOf[i] = static_cast<uint32_t>(static_cast<int64_t>(z) * columns + static_cast<int64_t>(x));
        ++placed;
        ++cellStart[cellOf[i] + 1];
    }
    for (size_t cell = 0; cell < cells; ++cell) cellStart[cell + 1] += cellStart[cell];
    // Each cell is filled from its end, the offset after it counting down to the cell's first
    // place (in list order within the cell); then every offset moves down one.
    byCell.resize(placed);
    for (size_t i = count; i-- > 0;)
        if (cellOf[i] != Unplaced) byCell[--cellStart[cellOf[i] + 1]] = static_cast<uint32_t>(i);
    for (size_t cell = 0; cell < cells; ++cell) cellStart[cell] = cellStart[cell + 1];
    cellStart[cells] = static_cast<uint32_t>(placed);
    builtAtMoves = runtime.WatchedMoves();
}

}  // namespace Development::Character
