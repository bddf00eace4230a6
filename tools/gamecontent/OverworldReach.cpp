// The overworld's steps (see OverworldReach.h).

#include "tools/gamecontent/OverworldReach.h"

#include <algorithm>
#include <cmath>

#include "game/world/CollisionLineDef.h"
#include "game/world/MapFormat.h"
#include "game/world/PlayerMovement.h"

namespace gamecontent {

namespace {

using namespace MapFormat;

// Box half-size, step length and probe length come from the game's player movement, so the solver
// steps as the game does.
constexpr float kHalf = PlayerMovement::kOverworldHalfExtent;
constexpr float kStep = PlayerMovement::kOverworldStepLength;
constexpr float kProbe = PlayerMovement::kOverworldProbeLength;
// A hazard kills where the box meets its cell's inner part, a quarter cell
// in, as the room solver reads it.
constexpr float kHazardInset = 2.0f;
// Places along a step looked at for deaths and touches: one a unit.
constexpr int kStepSamples = int(kStep);

// The centre of the cell one step along from at, as the game rounds it.
float CellCentre(float at, int along)
{
    // Snaps at plus along steps to a cell centre: with a 16-unit step, at 40 and along 1 give
    // floor((40 + 16 - 8) / 16 + 0.5) * 16 + 8 = 56, while along 0 returns 40, so a centred
    // position stays put.
    const float half = kStep * 0.5f;
    return std::floor((at + kStep * float(along) - half) / kStep + 0.5f) * kStep + half;
}

// Node keys in quarter units, so positions within an eighth of a unit share a node: 40.1 becomes
// 160.
int Quarter(float value) { return int(std::lround(value * 4.0f)); }

// Strict comparisons: boxes that only share an edge do not overlap.
bool Overlaps(float left, float top, float right, float bottom, const ReachBox& box)
{
    return left < box.x + box.halfWidth && right > box.x - box.halfWidth && top < box.y + box.halfHeight &&
           bottom > box.y - box.halfHeight;
}

}  // namespace

// touched and touchedAt get one slot per touch box, indexed as touchBoxes is; the solver keeps
// references to room and touchBoxes, which must outlive it.
OverworldSolver::OverworldSolver(const ReachRoom& room, const ReachAbilities& abilities,
                                 const std::vector<ReachBox>& touchBoxes)
    : room(room), abilities(abilities), touchBoxes(touchBoxes)
{
    result.touched.assign(touchBoxes.size(), false);
    result.touchedAt.assign(touchBoxes.size(), ReachStart{});
}

// A position already seen returns its node whatever kind is asked; only a new node takes kind, is
// queued for Run and sets result.seen. Each node is one step wide.
int OverworldSolver::NodeAt(float x, float y, ReachNode::Kind kind)
{
    const auto key = std::make_pair(Quarter(x), Quarter(y));
    const auto found = nodes.find(key);
    if (found != nodes.end())
        return found->second;
    ReachNode node;
    node.kind = kind;
    node.x = x;
    node.y = y;
    node.width = int(kStep);
    graph.nodes.push_back(node);
    const int index = int(graph.nodes.size()) - 1;
    nodes[key] = index;
    queue.push_back(index);
    result.seen = true;
    return index;
}

// Something that stops the Player's probe in the box from left to bottom
// that the box the Player stands in (from...) does not meet: a sweep finds
// no line it starts past. A cell stops it where its lines do (the room
// lines' own rule: solid faces, one-way floors, water and toxic water,
// whatever the Player holds), hazard and liquid lines a little inside it.
bool OverworldSolver::SolidIn(float left, float top, float right, float bottom, float fromLeft, float fromTop,
                              float fromRight, float fromBottom, bool liquids, int* liquidRow) const
{
    // Covers the tiles the box spans; ceil minus one keeps a right or bottom edge lying exactly on
    // a tile boundary from taking in the next tile.
    const int firstColumn = int(std::floor(left / float(kTileSize)));
    const int lastColumn = int(std::ceil(right / float(kTileSize))) - 1;
    const int firstRow = int(std::floor(top / float(kTileSize)));
    const int lastRow = int(std::ceil(bottom / float(kTileSize))) - 1;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const uint8_t type = room.Type(column, row);
            const bool liquid = type == kCollisionWater || type == kCollisionToxic;
            // One call looks at either the liquid cells or all others, as liquids says, and only
            // at types that stop the player.
            if (liquid != liquids || !CollisionLineDef::StopsPlayer(type))
                continue;
            const float inset = CollisionLineDef::IsInset(type) ? CollisionLineDef::kInset : 0.0f;
            const ReachBox cell{(float(column) + 0.5f) * float(kTileSize), (float(row) + 0.5f) * float(kTileSize),
                                float(kTileSize) * 0.5f - inset, float(kTileSize) * 0.5f - inset};
            // A cell the from-box already meets is skipped, so contact with something does not by
            // itself block a move away from it.
            if (!Overlaps(left, top, right, bottom, cell) || Overlaps(fromLeft, fromTop, fromRight, fromBottom, cell))
                continue;
            if (liquidRow != nullptr)
                *liquidRow = row;
            return true;
        }
    }
    // Entity solid boxes are checked only in the non-liquid pass.
    if (liquids)
        return false;
    for (const ReachBox& solid : room.solids) {
        if (Overlaps(left, top, right, bottom, solid) && !Overlaps(fromLeft, fromTop, fromRight, fromBottom, solid))
            return true;
    }
    return false;
}

// Sweeps the box from its place kProbe along the direction, solids first, then liquids; only the
// liquid pass writes waterRow, so a block by a solid leaves it as the caller set it.
bool OverworldSolver::Blocked(float x, float y, int dx, int dy, int& waterRow) const
{
    const float endX = x + float(dx) * kProbe;
    const float endY = y + float(dy) * kProbe;
    const float left = std::min(x, endX) - kHalf;
    const float top = std::min(y, endY) - kHalf;
    const float right = std::max(x, endX) + kHalf;
    const float bottom = std::max(y, endY) + kHalf;
    if (SolidIn(left, top, right, bottom, x - kHalf, y - kHalf, x + kHalf, y + kHalf))
        return true;
    return SolidIn(left, top, right, bottom, x - kHalf, y - kHalf, x + kHalf, y + kHalf, true, &waterRow);
}

bool OverworldSolver::Deadly(float x, float y) const
{
    // The centre cell decides drowning: water without swim, toxic water without toxicSwim.
    const uint8_t centre = room.Type(int(std::floor(x / float(kTileSize))), int(std::floor(y / float(kTileSize))));
    if (centre == kCollisionWater && !abilities.swim)
        return true;
    if (centre == kCollisionToxic && !abilities.toxicSwim)
        return true;
    // Hazards are looked for in the two columns and two rows from the tile under the box's
    // top-left corner; the box dies only where it meets a hazard cell shrunk by kHazardInset on
    // each side.
    const int firstColumn = int(std::floor((x - kHalf) / float(kTileSize)));
    const int firstRow = int(std::floor((y - kHalf) / float(kTileSize)));
    for (int row = firstRow; row <= firstRow + 1; ++row) {
        for (int column = firstColumn; column <= firstColumn + 1; ++column) {
            if (room.Type(column, row) != kCollisionHazard)
                continue;
            const ReachBox inner{(float(column) + 0.5f) * float(kTileSize), (float(row) + 0.5f) * float(kTileSize),
                                 float(kTileSize) * 0.5f - kHazardInset, float(kTileSize) * 0.5f - kHazardInset};
            if (Overlaps(x - kHalf, y - kHalf, x + kHalf, y + kHalf, inner))
                return true;
        }
    }
    return false;
}

void OverworldSolver::Touch(int node, float x, float y)
{
    // Notes on the node each touch box the player's box meets, once per box; the first node to
    // reach a box has its place kept in touchedAt.
    for (size_t index = 0; index < touchBoxes.size(); ++index) {
        if (!Overlaps(x - kHalf, y - kHalf, x + kHalf, y + kHalf, touchBoxes[index]))
            continue;
        std::vector<int>& touches = graph.nodes[size_t(node)].touches;
        if (std::find(touches.begin(), touches.end(), int(index)) == touches.end())
            touches.push_back(int(index));
        if (!result.touched[index]) {
            result.touched[index] = true;
            // A switch's search goes on from the place the step began.
            result.touchedAt[index] = ReachStart{graph.nodes[size_t(node)].x, graph.nodes[size_t(node)].y, 0.0f, -1};
        }
    }
}

// A blocked probe records any new water row and ends; otherwise the target centre is found, a side
// past it is checked, the path is sampled for touches and deaths, and the step ends in a crossing
// or an edge to a floor node.
void OverworldSolver::Step(int node, int dx, int dy)
{
    const float x = graph.nodes[size_t(node)].x;
    const float y = graph.nodes[size_t(node)].y;
    int waterRow = -1;
    if (Blocked(x, y, dx, dy, waterRow)) {
        if (waterRow >= 0 && std::find(result.refusedWaterRows.begin(), result.refusedWaterRows.end(), waterRow) ==
                                 result.refusedWaterRows.end())
            result.refusedWaterRows.push_back(waterRow);
        return;
    }
    const float toX = CellCentre(x, dx);
    const float toY = CellCentre(y, dy);
    // Past the room's bounds the step leaves it, where a side leads on.
    int side = -1;
    // Run gives only one of dx, dy non-zero, so at most one side is set; were both set, the
    // horizontal side would be kept.
    if (toY > float(kRoomHeight))
        side = kEdgeBottom;
    else if (toY < 0.0f)
        side = kEdgeTop;
    if (toX > float(kRoomWidth))
        side = kEdgeRight;
    else if (toX < 0.0f)
        side = kEdgeLeft;
    // A closed side refuses the step as a wall would.
    if (side >= 0 && room.closed[size_t(side)])
        return;
    // The step moves the box straight from here to there.
    for (int sample = 1; sample <= kStepSamples; ++sample) {
        const float share = float(sample) / float(kStepSamples);
        const float atX = x + (toX - x) * share;
        const float atY = y + (toY - y) * share;
        if (side < 0 || (atX >= 0.0f && atX <= float(kRoomWidth) && atY >= 0.0f && atY <= float(kRoomHeight)))
            Touch(node, atX, atY);
        if (Deadly(atX, atY)) {
            // The death is marked on the node the step began from, so Run never steps on from that
            // node.
            graph.nodes[size_t(node)].dies = true;
            return;
        }
    }
    if (side >= 0) {
        // A crossing is keyed by side and the rounded position along it (y for left and right, x
        // for top and bottom), so steps from different nodes to one place share an entry in
        // result.crossings, and each node lists its crossing indices once.
        const int along = int(std::lround(side == kEdgeLeft || side == kEdgeRight ? toY : toX));
        const auto found = crossings.emplace(std::make_pair(side, along), int(result.crossings.size()));
        if (found.second)
            result.crossings.push_back({side, float(along), 0.0f, 0});
        std::vector<int>& noted = graph.nodes[size_t(node)].crossings;
        if (std::find(noted.begin(), noted.end(), found.first->second) == noted.end())
            noted.push_back(found.first->second);
        return;
    }
    // A new target becomes a floor node queued for Run; the edge from node is added once.
    const int to = NodeAt(toX, toY, ReachNode::kFloor);
    std::vector<int>& next = graph.nodes[size_t(node)].next;
    if (std::find(next.begin(), next.end(), to) == next.end())
        next.push_back(to);
}

int OverworldSolver::Start(const ReachStart& start)
{
    // Uses a zero-size from-box at the origin, so the start is not excused from what its box
    // already meets; a start inside something solid gives -1 and no node.
    if (SolidIn(start.x - kHalf, start.y - kHalf, start.x + kHalf, start.y + kHalf, 0.0f, 0.0f, 0.0f, 0.0f))
        return -1;
    result.anything = true;
    const int node = NodeAt(start.x, start.y, ReachNode::kStart);
    // The start is touched and tested for death like a step's end, so a start on a hazard is
    // recorded but never expanded.
    Touch(node, start.x, start.y);
    if (Deadly(start.x, start.y))
        graph.nodes[size_t(node)].dies = true;
    return node;
}

void OverworldSolver::Run()
{
    // The queue is taken as a stack, so the search runs depth-first until every node made has been
    // popped; dying nodes are skipped.
    while (!queue.empty()) {
        const int node = queue.back();
        queue.pop_back();
        if (graph.nodes[size_t(node)].dies)
            continue;
        Step(node, 0, 1);
        Step(node, 0, -1);
        Step(node, 1, 0);
        Step(node, -1, 0);
    }
}

std::vector<std::pair<int, int>> OverworldSolver::Standing() const
{
    std::vector<std::pair<int, int>> standing;
    // Lists each node that does not die, its centre rounded to whole units.
    for (const ReachNode& node : graph.nodes) {
        if (!node.dies)
            standing.emplace_back(int(std::lround(node.x)), int(std::lround(node.y)));
    }
    return standing;
}

}  // namespace gamecontent
