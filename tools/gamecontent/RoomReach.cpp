// The reach solver of one room (see RoomReach.h).

#include "tools/gamecontent/RoomReach.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "engine/collision/PhysicsComponent.h"
#include "game/world/PlayerMovement.h"
#include "tools/gamecontent/OverworldReach.h"

namespace gamecontent {

using namespace MapFormat;

uint8_t ReachRoom::Type(int column, int row) const
{
    if (column < -1 || column > kRoomColumns || row < -1 || row > kRoomRows)
        return kCollisionEmpty;
    return types[size_t((row + 1) * kColumns + column + 1)];
}

void ReachRoom::SetType(int column, int row, uint8_t type) { types[size_t((row + 1) * kColumns + column + 1)] = type; }

namespace {

// The up vector of play (y grows downward), as the Player sets it there.
const NVec3 kPlayUp(0.0f, -1.0f, 0.0f);

// One row of the jump table as the engine's physics derives it.
ReachMedium MakeMedium(bool inWater)
{
    const PlayerMovement::JumpRow row = PlayerMovement::MediumRow(inWater);
    ReachMedium medium;
    medium.table.Derive(row.heights, row.count, row.walkSpeed, row.timeToApex, row.releaseDivisor, 0.0f);
    medium.walk = row.walkSpeed;
    medium.jumpHeights[0] = row.heights[0];
    medium.jumpHeights[1] = row.heights[1];
    medium.pushDuration = NPhysicsComponent::kDefaultPushDuration;
    return medium;
}

ReachNumbers MakeReachNumbers()
{
    ReachNumbers numbers;
    // The game steps at the display's 60 frames a second, and its recordings
    // at fixed steps of that length.
    numbers.step = 1.0f / 60.0f;
    numbers.land = MakeMedium(false);
    numbers.water = MakeMedium(true);
    numbers.cooldownSteps = jumpmotion::StepsUntilRunOut(NPhysicsComponent::kJumpCooldownTime, numbers.step);
    numbers.halfWidth = PlayerMovement::kPlatformHalfWidth;
    numbers.halfHeight = PlayerMovement::kPlatformHalfHeight;
    return numbers;
}

}  // namespace

// Made once, safely from any thread (the campaign's runs solve side by side).
const ReachNumbers& GameReachNumbers()
{
    static const ReachNumbers numbers = MakeReachNumbers();
    return numbers;
}

namespace {

// x positions: half units from -8 to 264.
constexpr int kSub = 2;
constexpr float kLeftMost = -8.0f;
constexpr int kSlots = (kRoomWidth + 16) * kSub;
using Places = std::bitset<kSlots>;

float XOf(int slot) { return kLeftMost + float(slot) / float(kSub); }
// A crossing's vertical speed in steps of 20, toward 0 (a rise carried over
// the top keeps within 20 units a second of the game's: a swimmer rising
// into the room above must still clear what the game's clears), and its
// place in steps of 8 units: a way in is followed once for the many flights
// that pass a side alike.
int ArrivalSpeed(float vy) { return int(vy / 20.0f) * 20; }
constexpr float kCrossingStep = 8.0f;

int SlotAtOrAbove(float x) { return int(std::ceil((x - kLeftMost) * kSub)); }

// Frames a jump keeps the button held (0: let go at once), -1 to the apex;
// the frames into a flight at which the double jump comes, and how long it
// is held.
constexpr int kReleases[] = {1, 8, -1};
constexpr int kAirJumpFrames[] = {8, 20, 32};
constexpr int kAirReleases[] = {3, -1};
// A flight ends after this many frames (a fall from far above lands long
// before).
constexpr int kMaxFrames = 600;

struct Masks {
    Places solid;        // the box there overlaps something solid
    Places hazard;       // ... the inner part of a hazard cell
    Places water;        // its centre is in water
    Places toxic;        // ... in toxic water
    Places climbLeft;    // a wall the gloves hold touches its left side
    Places climbRight;   // ... its right side
    Places support;      // it stands on something
    Places firm;         // ... on something a drop does not pass
};

// The places a node's moves ended at, with the last asked for kept: a
// flight asks for the same one many steps in a row.
template <typename Key>
struct Edges {
    std::map<std::pair<int, Key>, Places> ended;
    std::pair<int, Key> lastKey;
    Places* last = nullptr;

    Places& To(const std::pair<int, Key>& key)
    {
        if (last == nullptr || key != lastKey) {
            last = &ended[key];
            lastKey = key;
        }
        return *last;
    }
};

}  // namespace

class Solver {
public:
    Solver(const ReachRoom& room, const ReachAbilities& abilities, const std::vector<ReachBox>& touchBoxes)
        : room(room), abilities(abilities), numbers(GameReachNumbers()), touchBoxes(touchBoxes)
    {
        result.touched.assign(touchBoxes.size(), false);
        result.touchedAt.assign(touchBoxes.size(), ReachStart{});
        hw = numbers.halfWidth;
        hh = numbers.halfHeight;
        for (const ReachBox& box : touchBoxes) {
            Places mask;
            for (int slot = 0; slot < kSlots; ++slot) {
                const float x = XOf(slot);
                if (x - hw < box.x + box.halfWidth && x + hw > box.x - box.halfWidth)
                    mask.set(size_t(slot));
            }
            touchMasks.push_back(mask);
        }
        jumpCount = abilities.doubleJump ? 2 : 1;
    }

    int Start(const ReachStart& start)
    {
        const int slot = int(std::lround((start.x - kLeftMost) * kSub));
        if (slot < 0 || slot >= kSlots)
            return -1;
        Places places;
        places.set(size_t(slot));
        if (At(start.y).solid.test(size_t(slot)))
            return -1;
        result.anything = true;
        const int jumps = start.airJumps < 0 ? jumpCount - 1 : std::min(start.airJumps, jumpCount - 1);
        // Ways in at one height and speed are one node: their flights are
        // followed together, as many arrive along a side alike.
        const auto group = std::make_tuple(int(std::lround(start.y * kSub)), int(std::lround(start.vy)), jumps);
        const auto found = startNodes.find(group);
        current = found != startNodes.end() ? found->second : NewNode(ReachNode::kStart, start.x, start.y, 0);
        startNodes[group] = current;
        QueueAir(places, start.y, start.vy, jumps);
        return current;
    }

    void Run()
    {
        // Flights first: the floors they land on gather more places before
        // each is walked and jumped from.
        while (!groundQueue.empty() || !airQueue.empty() || !wallQueue.empty()) {
            if (!airQueue.empty()) {
                auto item = *airQueue.begin();
                airQueue.erase(airQueue.begin());
                const auto& [yq, vyq, jumps, source] = item.first;
                current = source;
                Fall(item.second, float(yq) / kSub, float(vyq), jumps);
            } else if (!wallQueue.empty()) {
                auto item = *wallQueue.begin();
                wallQueue.erase(wallQueue.begin());
                const auto& [yq, side] = item.first;
                // Each wall held is a place of its own: the places of one
                // height may lie on walls far apart.
                for (const Places& run : Runs(item.second)) {
                    current = NewNode(ReachNode::kWall, XOf(FirstOf(run)), float(yq) / kSub, 1);
                    nodes[size_t(current)].wet = (run & Wet(float(yq) / kSub)).any();
                    wallRuns[item.first].push_back({run, current});
                    WallJump(run, float(yq) / kSub, side);
                }
            } else {
                auto item = *groundQueue.begin();
                groundQueue.erase(groundQueue.begin());
                Ground(item.second, float(item.first) / kSub);
            }
        }
    }

    std::vector<std::pair<int, int>> Standing() const
    {
        std::vector<std::pair<int, int>> standing;
        for (const auto& [yq, places] : groundDone) {
            int lastX = -1000;
            for (int slot = 0; slot < kSlots; ++slot) {
                if (!places.test(size_t(slot)))
                    continue;
                const int x = int(std::floor(XOf(slot)));
                if (x != lastX)
                    standing.push_back({x, int(std::lround(float(yq) / kSub))});
                lastX = x;
            }
        }
        return standing;
    }

    ReachGraph Graph() const
    {
        ReachGraph graph;
        graph.nodes = nodes;
        // Links to the nodes whose places hold where a move ended.
        auto link = [&](int from, const Places& places, const std::vector<std::pair<Places, int>>& runs) {
            Places rest = places;
            for (const auto& [run, node] : runs) {
                if ((run & places).any()) {
                    graph.nodes[size_t(from)].next.push_back(node);
                    rest &= ~run;
                }
            }
            return rest;
        };
        static const std::vector<std::pair<Places, int>> none;
        for (const auto& [key, places] : floorEdges.ended) {
            const auto runs = floorRuns.find(key.second);
            // A landing the walk left out is one in a hazard.
            if (link(key.first, places, runs != floorRuns.end() ? runs->second : none).any())
                graph.nodes[size_t(key.first)].dies = true;
        }
        for (const auto& [key, places] : wallEdges.ended) {
            const auto runs = wallRuns.find(key.second);
            link(key.first, places, runs != wallRuns.end() ? runs->second : none);
        }
        for (ReachNode& node : graph.nodes) {
            std::sort(node.next.begin(), node.next.end());
            node.next.erase(std::unique(node.next.begin(), node.next.end()), node.next.end());
        }
        return graph;
    }

    ReachResult result;

private:
    // ---- Masks of a height ------------------------------------------------------

    const Masks& At(float y)
    {
        const int key = int(std::lround(y * kSub));
        auto found = cache.find(key);
        if (found != cache.end())
            return found->second;
        Masks& masks = cache[key];
        const float yy = float(key) / kSub;
        const float top = yy - hh;
        const float bottom = yy + hh;
        for (int row = -1; row <= kRoomRows; ++row) {
            const float cellTop = float(row * kTileSize);
            const float cellBottom = cellTop + kTileSize;
            const bool overlaps = cellTop < bottom && cellBottom > top;
            // Hazard lines sit 2 units inside their cells.
            const bool overlapsInner = cellTop + 2.0f < bottom && cellBottom - 2.0f > top;
            const bool centreIn = yy >= cellTop && yy < cellBottom;
            const bool under = std::fabs(bottom - cellTop) < 0.3f;
            if (!overlaps && !overlapsInner && !centreIn && !under)
                continue;
            for (int column = -1; column <= kRoomColumns; ++column) {
                const uint8_t type = room.Type(column, row);
                if (type == kCollisionEmpty)
                    continue;
                const float left = float(column * kTileSize);
                const float right = left + kTileSize;
                // Only the slots whose box can reach the cell.
                const int first = std::max(0, SlotAtOrAbove(left - hw - 1.0f));
                const int last = std::min(kSlots - 1, SlotAtOrAbove(right + hw + 1.0f));
                for (int slot = first; slot <= last; ++slot) {
                    const float x = XOf(slot);
                    const bool across = x - hw < right && x + hw > left;
                    if (IsSolidCollision(type)) {
                        if (overlaps && across)
                            masks.solid.set(size_t(slot));
                        if (under && across) {
                            masks.support.set(size_t(slot));
                            masks.firm.set(size_t(slot));
                        }
                        const bool climbable = type != kCollisionNoHug;
                        if (overlaps && climbable && std::fabs(x + hw - left) < 0.3f)
                            masks.climbRight.set(size_t(slot));
                        if (overlaps && climbable && std::fabs(x - hw - right) < 0.3f)
                            masks.climbLeft.set(size_t(slot));
                    } else if (type == kCollisionPlatform) {
                        if (under && across)
                            masks.support.set(size_t(slot));
                    } else if (type == kCollisionHazard) {
                        if (overlapsInner && x - hw < right - 2.0f && x + hw > left + 2.0f)
                            masks.hazard.set(size_t(slot));
                    } else if (type == kCollisionWater || type == kCollisionToxic) {
                        if (centreIn && x >= left && x < right)
                            (type == kCollisionWater ? masks.water : masks.toxic).set(size_t(slot));
                    }
                }
            }
        }
        for (const ReachBox& box : room.solids) {
            const bool overlaps = box.y - box.halfHeight < bottom && box.y + box.halfHeight > top;
            const bool under = std::fabs(bottom - (box.y - box.halfHeight)) < 0.3f;
            if (!overlaps && !under)
                continue;
            const int first = std::max(0, SlotAtOrAbove(box.x - box.halfWidth - hw - 1.0f));
            const int last = std::min(kSlots - 1, SlotAtOrAbove(box.x + box.halfWidth + hw + 1.0f));
            for (int slot = first; slot <= last; ++slot) {
                const float x = XOf(slot);
                const bool across = x - hw < box.x + box.halfWidth && x + hw > box.x - box.halfWidth;
                if (overlaps && across)
                    masks.solid.set(size_t(slot));
                if (under && across) {
                    masks.support.set(size_t(slot));
                    masks.firm.set(size_t(slot));
                }
                if (overlaps && std::fabs(x + hw - (box.x - box.halfWidth)) < 0.3f)
                    masks.climbRight.set(size_t(slot));
                if (overlaps && std::fabs(x - hw - (box.x + box.halfWidth)) < 0.3f)
                    masks.climbLeft.set(size_t(slot));
            }
        }
        // An underwater region is water wherever the Player is.
        if (room.underwater)
            (room.toxic ? masks.toxic : masks.water).set();
        return masks;
    }

    // ---- Bookkeeping ----------------------------------------------------------

    // Places at y moving at vy with jumps air jumps left.
    void Touch(const Places& places, float y, float vy, int jumps)
    {
        if (!result.seen && y + hh > 0.0f && places.any())
            result.seen = true;
        std::vector<int>& touches = nodes[size_t(current)].touches;
        for (size_t index = 0; index < touchBoxes.size(); ++index) {
            const ReachBox& box = touchBoxes[index];
            if (y - hh >= box.y + box.halfHeight || y + hh <= box.y - box.halfHeight ||
                std::find(touches.begin(), touches.end(), int(index)) != touches.end())
                continue;
            const Places overlapping = places & touchMasks[index];
            if (overlapping.none())
                continue;
            touches.push_back(int(index));
            if (result.touched[index])
                continue;
            // Where the box is first touched from.
            result.touched[index] = true;
            result.touchedAt[index] = {XOf(FirstOf(overlapping)), y, vy, jumps};
        }
    }

    void QueueGround(const Places& places, float y)
    {
        const int key = int(std::lround(y * kSub));
        floorEdges.To({current, key}) |= places;
        Places fresh = places & ~groundDone[key];
        if (fresh.none())
            return;
        groundDone[key] |= fresh;
        groundQueue[key] |= fresh;
    }

    // A flight is followed apart for each place it started from, so that
    // where it ends is known of that place.
    void QueueAir(const Places& places, float y, float vy, int jumps)
    {
        const auto key = std::make_tuple(int(std::lround(y * kSub)), int(std::lround(vy)), jumps, current);
        Places fresh = places & ~airDone[key];
        if (fresh.none())
            return;
        airDone[key] |= fresh;
        airQueue[key] |= fresh;
    }

    void QueueWall(const Places& places, float y, int side)
    {
        // Every other unit: a wall is held from many heights in a row.
        const auto key = std::make_pair(int(std::lround(y / 2.0f)) * 2 * kSub, side);
        wallEdges.To({current, key}) |= places;
        Places fresh = places & ~wallDone[key];
        if (fresh.none())
            return;
        wallDone[key] |= fresh;
        wallQueue[key] |= fresh;
    }

    // Water the places' centres are in that kills them (without the suit,
    // or toxic without the catalyst): they leave the set.
    void Liquids(Places& places, float y)
    {
        const Masks& masks = At(y);
        Places deadly;
        if (!abilities.swim)
            deadly |= masks.water;
        if (!abilities.toxicSwim)
            deadly |= masks.toxic;
        deadly &= places;
        if (deadly.none())
            return;
        places &= ~deadly;
        nodes[size_t(current)].dies = true;
    }

    // The places whose centre is in water at y.
    Places Wet(float y)
    {
        const Masks& masks = At(y);
        return masks.water | masks.toxic;
    }

    const ReachMedium& MediumOf(bool wet) const { return wet ? numbers.water : numbers.land; }

    // The side crossed by places at y, which leave the set. A side with
    // nothing behind it holds the Player as a wall does (noted still where
    // the Player can be seen: an opening onto nothing), a bottom with
    // nothing below is a pit, and past a top with nothing above the Player
    // goes on in the room, out of the picture (noted too: a way out of the
    // map).
    void Cross(Places& places, float y, float vy, int jumps)
    {
        static const Places inside = [] {
            Places mask;
            for (int slot = 0; slot < kSlots; ++slot)
                mask.set(size_t(slot), XOf(slot) >= 0.0f && XOf(slot) <= float(kRoomWidth));
            return mask;
        }();
        static const Places leftOfRoom = [] {
            Places mask;
            for (int slot = 0; slot < kSlots; ++slot)
                mask.set(size_t(slot), XOf(slot) < 0.0f);
            return mask;
        }();
        const Places outside = places & ~inside;
        if (outside.any()) {
            const bool seen = y + hh > 0.0f;
            for (int slot = 0; slot < kSlots; ++slot) {
                if (!outside.test(size_t(slot)))
                    continue;
                const int side = XOf(slot) < 0.0f ? kEdgeLeft : kEdgeRight;
                if (seen || !room.closed[side])
                    Note(side, int(std::lround(y / kCrossingStep) * kCrossingStep), ArrivalSpeed(vy), jumps);
            }
            places &= inside;
            // Held at the side, with the step across it undone.
            if (room.closed[kEdgeLeft] && (outside & leftOfRoom).any())
                places.set(size_t(SlotAtOrAbove(0.0f)));
            if (room.closed[kEdgeRight] && (outside & ~leftOfRoom).any())
                places.set(size_t(SlotAtOrAbove(float(kRoomWidth))));
        }
        const bool below = y > float(kRoomHeight);
        const bool above = y < 0.0f;
        if (below && room.closed[kEdgeBottom]) {
            if (places.any())
                nodes[size_t(current)].dies = true;
            places.reset();
            return;
        }
        if (!below && !above)
            return;
        int lastX = -1000;
        for (int slot = 0; slot < kSlots; ++slot) {
            if (!places.test(size_t(slot)))
                continue;
            const int x = int(std::lround(XOf(slot) / kCrossingStep) * kCrossingStep);
            if (x != lastX)
                Note(below ? kEdgeBottom : kEdgeTop, x, ArrivalSpeed(vy), jumps);
            lastX = x;
        }
        if (above && room.closed[kEdgeTop])
            return;
        places.reset();
    }

    // ---- Horizontal moves -------------------------------------------------------

    // One quarter unit to the right (or left); places that cannot move stay,
    // and are pressed against the wall there.
    static Places ShiftOnce(const Places& places, const Places& solid, bool right, Places& pressed)
    {
        const Places moved = right ? (places << 1) & ~solid : (places >> 1) & ~solid;
        const Places blocked = right ? places & (solid >> 1) : places & (solid << 1);
        pressed |= blocked;
        return moved | blocked;
    }

    // Every place a step with a horizontal move between low and high
    // quarter units reaches; those pressed against a wall to their left or
    // right while moving toward it.
    static Places Spread(const Places& places, const Places& solid, int low, int high, Places& pressedLeft,
                         Places& pressedRight)
    {
        Places current = places;
        Places discard;
        for (int k = 0; k < low; ++k)
            current = ShiftOnce(current, solid, true, k + 1 == low ? pressedRight : discard);
        for (int k = 0; k < -high; ++k)
            current = ShiftOnce(current, solid, false, k + 1 == -high ? pressedLeft : discard);
        Places all = current;
        Places walk = current;
        for (int k = std::max(low, 0); k < high; ++k) {
            walk = ShiftOnce(walk, solid, true, pressedRight);
            all |= walk;
        }
        walk = current;
        for (int k = std::min(high, 0); k > low; --k) {
            walk = ShiftOnce(walk, solid, false, pressedLeft);
            all |= walk;
        }
        return all;
    }

    // ---- Standing and walking -----------------------------------------------

    void Ground(Places places, float y)
    {
        const Masks& masks = At(y);
        const int key = int(std::lround(y * kSub));
        // Everything the walk reaches along this floor, short of what earlier
        // walks on it reached: walking goes both ways, so what they reached
        // was walked, jumped and fallen from already.
        Places& walkedHere = walked[key];
        Places reached = places & ~masks.hazard & ~walkedHere;
        Places frontier = reached;
        Places offLedge;
        while (frontier.any()) {
            Places pressed;
            Places next = ShiftOnce(frontier, masks.solid, true, pressed) | ShiftOnce(frontier, masks.solid, false, pressed);
            next &= ~reached;
            next &= ~walkedHere;
            next &= ~masks.hazard;
            offLedge |= next & ~masks.support;
            next &= masks.support;
            reached |= next;
            frontier = next;
        }
        const Places walkedBefore = walkedHere;
        walkedHere |= reached;
        // Each stretch of floor is a place of its own: what the Player can
        // do from one is known apart from the others at the same height.
        for (const Places& run : Runs(reached)) {
            current = NewNode(ReachNode::kFloor, XOf(FirstOf(run)), y, Width(run));
            nodes[size_t(current)].wet = (run & Wet(y)).any();
            floorRuns[key].push_back({run, current});
            const Places beside = (run << 1) | (run >> 1);
            if ((beside & masks.hazard & ~masks.solid).any())
                nodes[size_t(current)].dies = true;
            // A stretch walked before that this one runs into.
            const Places met = beside & walkedBefore & ~masks.solid;
            if (met.any())
                floorEdges.To({current, key}) |= met;
            Places off = offLedge & beside;
            Places alive = run;
            Liquids(alive, y);
            Liquids(off, y);
            Cross(alive, y, 0.0f, jumpCount - 1);
            Cross(off, y, 0.0f, jumpCount - 1);
            Touch(alive, y, 0.0f, jumpCount - 1);
            Touch(off, y, 0.0f, jumpCount - 1);
            groundDone[key] |= alive;
            if (off.any())
                QueueAir(off, y, 0.0f, jumpCount - 1);
            if (alive.none())
                continue;
            // Down drops through a one-way floor: the fall starts below its top.
            const Places through = alive & ~masks.firm;
            if (through.any())
                QueueAir(through, y + 1.0f, 0.0f, jumpCount - 1);
            for (int release : kReleases)
                Fly(alive, y, 0, release, jumpCount - 1, 0.0f, 0);
        }
    }

    // The runs of neighbouring places of a set.
    static std::vector<Places> Runs(const Places& places)
    {
        std::vector<Places> runs;
        for (int slot = 0; slot < kSlots;) {
            if (!places.test(size_t(slot))) {
                ++slot;
                continue;
            }
            Places run;
            for (; slot < kSlots && places.test(size_t(slot)); ++slot)
                run.set(size_t(slot));
            runs.push_back(run);
        }
        return runs;
    }

    static int FirstOf(const Places& places)
    {
        for (int slot = 0; slot < kSlots; ++slot) {
            if (places.test(size_t(slot)))
                return slot;
        }
        return 0;
    }

    // Whole units of x a set of places spans.
    static int Width(const Places& places) { return std::max(1, int(places.count()) / kSub); }

    void Fall(const Places& places, float y, float vy, int jumps)
    {
        Fly(places, y, -1, 0, jumps, vy, 0);
    }

    void WallJump(const Places& places, float y, int side)
    {
        if (!abilities.climb)
            return;
        // Pushed away from the wall: a wall on the left pushes right.
        const int push = side == kEdgeLeft ? 1 : -1;
        for (int release : kReleases)
            Fly(places, y, 0, release, jumpCount - 1, 0.0f, push);
    }

    // A flight: with jump >= 0 it starts with that jump of the table (held
    // release frames), else with vertical speed vy. jumps: the air jumps
    // left. push: a wall jump's push (+1 right, -1 left, 0 none). Each place
    // moves by the numbers of where its centre is, water or not. The jump's
    // arc, gravity, step and fall cap are the physics component's own
    // (JumpMotion.h), stepped as the Player's fixed step runs them.
    void Fly(Places places, float y, int jump, int release, int jumps, float vy, int push)
    {
        struct Flight {
            Places places;
            bool wet;
            float y, vy, accelerationBefore;
            NJumpArc arc;
            int release, frame, sinceJump, jumps, push;
            float pushTimeLeft;
        };
        std::vector<Flight> flights;
        const Places wetAtStart = Wet(y);
        for (const bool wet : {false, true}) {
            const ReachMedium& medium = MediumOf(wet);
            Flight first;
            first.places = places & (wet ? wetAtStart : ~wetAtStart);
            if (first.places.none())
                continue;
            first.wet = wet;
            first.y = y;
            first.vy = vy;
            // What pulled last step: standing (or falling) holds nothing back.
            first.accelerationBefore = NJumpArc().Pull(medium.table);
            first.release = release;
            first.frame = 0;
            // A fall has no jump to cool down from.
            first.sinceJump = jump >= 0 ? 0 : numbers.cooldownSteps;
            first.jumps = jumps;
            first.push = push;
            first.pushTimeLeft = push != 0 ? medium.pushDuration : 0.0f;
            if (jump >= 0) {
                first.arc.Load(medium.table, medium.jumpHeights[jump], y);
                first.vy = Launch(first.vy, first.arc.launchSpeed);
            } else {
                first.arc.released = true;
            }
            flights.push_back(first);
        }

        const float dt = numbers.step;
        while (!flights.empty()) {
            Flight flight = flights.back();
            flights.pop_back();
            const ReachMedium& medium = MediumOf(flight.wet);
            float walkedRight = 0.0f;
            float walkedLeft = 0.0f;
            for (; flight.frame < kMaxFrames && flight.places.any(); ++flight.frame, ++flight.sinceJump) {
                // Branches: the double jump at this frame.
                if (flight.jumps > 0 && flight.sinceJump >= numbers.cooldownSteps) {
                    for (int at : kAirJumpFrames) {
                        if (at != flight.sinceJump)
                            continue;
                        for (int airRelease : kAirReleases) {
                            Flight branch = flight;
                            branch.arc.Load(medium.table, medium.jumpHeights[jumpCount - flight.jumps], flight.y);
                            branch.arc.Hold();
                            branch.vy = Launch(flight.vy, branch.arc.launchSpeed);
                            branch.release = airRelease;
                            branch.sinceJump = 0;
                            branch.jumps = flight.jumps - 1;
                            flights.push_back(branch);
                        }
                    }
                }
                // Pre-tick: the hold, then the pull.
                if (!flight.arc.released) {
                    if (flight.release >= 0 && flight.sinceJump >= flight.release)
                        flight.arc.Release(flight.y);
                    else
                        flight.arc.KeepHolding(float(flight.sinceJump) * dt, medium.table.timeToApex);
                }
                const float acceleration = flight.arc.Pull(medium.table);

                // The horizontal range of this step's walk, pulled toward the
                // wall jump's push while it lasts.
                float low = -medium.walk;
                float high = medium.walk;
                float share = 0.0f;
                if (flight.push != 0 &&
                    jumpmotion::NextPushShare(flight.pushTimeLeft, dt, medium.pushDuration, share)) {
                    const NVec3 pushed(float(flight.push) * medium.table.wallJumpSpeed, 0.0f, 0.0f);
                    low = jumpmotion::Push(NVec3(low, 0.0f, 0.0f), kPlayUp, pushed, share).x;
                    high = jumpmotion::Push(NVec3(high, 0.0f, 0.0f), kPlayUp, pushed, share).x;
                }
                // Whole quarter units, never more than the step can go.
                const float previousRight = walkedRight;
                const float previousLeft = walkedLeft;
                walkedRight += high * dt * kSub;
                walkedLeft += low * dt * kSub;
                const int stepHigh = int(std::floor(walkedRight)) - int(std::floor(previousRight));
                const int stepLow = int(std::ceil(walkedLeft)) - int(std::ceil(previousLeft));

                const Masks& before = At(flight.y);
                Places pressedLeft;
                Places pressedRight;
                flight.places = Spread(flight.places, before.solid, stepLow, stepHigh, pressedLeft, pressedRight);
                // A wall the gloves hold, once the last jump has cooled down.
                if (abilities.climb && flight.sinceJump >= numbers.cooldownSteps) {
                    const Places holdLeft = pressedLeft & before.climbLeft;
                    const Places holdRight = pressedRight & before.climbRight;
                    if (holdLeft.any())
                        QueueWall(holdLeft, flight.y, kEdgeLeft);
                    if (holdRight.any())
                        QueueWall(holdRight, flight.y, kEdgeRight);
                }

                // The vertical step, as the spatial step takes it, then the cap.
                const NVec3 velocity(0.0f, flight.vy, 0.0f);
                const NVec3 pulledBefore(0.0f, flight.accelerationBefore, 0.0f);
                const float displacement = jumpmotion::VerletDisplacement(velocity, pulledBefore, dt).y;
                const float oldY = flight.y;
                const float newY = oldY + displacement;
                const float unlimited =
                    jumpmotion::VerletVelocity(velocity, pulledBefore, NVec3(0.0f, acceleration, 0.0f), dt).y;
                flight.accelerationBefore = acceleration;
                flight.vy = CapFall(unlimited, medium);

                // Swept in steps of at most a unit.
                const int pieces = std::max(1, int(std::ceil(std::fabs(displacement))));
                float last = oldY;
                for (int piece = 1; piece <= pieces && flight.places.any(); ++piece) {
                    const float at = oldY + displacement * float(piece) / float(pieces);
                    const Masks& masks = At(at);
                    Places stopped = flight.places & masks.solid;
                    if (displacement > 0.0f) {
                        // Crossing the top of a one-way floor lands too.
                        const float oldBottom = last + hh;
                        const float newBottom = at + hh;
                        const int boundary = int(std::floor(newBottom / kTileSize)) * kTileSize;
                        if (float(boundary) > oldBottom - 0.001f && float(boundary) <= newBottom) {
                            const Masks& landing = At(float(boundary) - hh);
                            stopped |= flight.places & landing.support & ~landing.solid;
                        }
                    }
                    if (stopped.any()) {
                        flight.places &= ~stopped;
                        if (displacement > 0.0f) {
                            const float landY = LandingHeight(last, at);
                            QueueGround(stopped, landY);
                        } else {
                            // A bump on the head: the rise ends there (whole
                            // units: a ceiling is met at many heights).
                            QueueAir(stopped, std::ceil(last), 0.0f, flight.jumps);
                        }
                    }
                    last = at;
                }
                flight.y = newY;
                const Masks& afterStep = At(newY);
                if ((flight.places & afterStep.hazard).any())
                    nodes[size_t(current)].dies = true;
                flight.places &= ~afterStep.hazard;
                Liquids(flight.places, newY);
                Cross(flight.places, newY, flight.vy, flight.jumps);
                Touch(flight.places, newY, flight.vy, flight.jumps);
                // Places whose centre went into water or out of it go on by
                // the other row, their fall carried as the Player's is: in
                // the step's sweep, before the new row's cap.
                const Places switched = flight.places & (flight.wet ? ~Wet(newY) : Wet(newY));
                if (switched.any()) {
                    flight.places &= ~switched;
                    const ReachMedium& other = MediumOf(!flight.wet);
                    Flight branch = flight;
                    branch.places = switched;
                    branch.wet = !flight.wet;
                    branch.vy = CapFall(PlayerMovement::CarryFallSpeed(unlimited, medium.table.maximumFallSpeed,
                                                                       other.table.maximumFallSpeed),
                                        other);
                    ++branch.frame;
                    ++branch.sinceJump;
                    flights.push_back(branch);
                }
            }
        }
    }

    // A vertical speed vy (y down) held to the row's fall cap.
    static float CapFall(float vy, const ReachMedium& medium)
    {
        NVec3 velocity(0.0f, vy, 0.0f);
        jumpmotion::CapFall(velocity, kPlayUp, medium.table.FallLimit(false, 0.0f));
        return velocity.y;
    }

    // A launch at speed replacing a vertical speed vy (y down).
    static float Launch(float vy, float speed)
    {
        return jumpmotion::Launch(NVec3(0.0f, vy, 0.0f), kPlayUp, speed).y;
    }

    // Where a box moving down from above to at comes to rest: on the cell
    // boundary or the top of a solid box it crossed, else where it was.
    float LandingHeight(float above, float at) const
    {
        const float oldBottom = above + hh;
        const float newBottom = at + hh;
        const float boundary = std::floor(newBottom / kTileSize) * kTileSize;
        if (boundary > oldBottom - 0.001f && boundary <= newBottom)
            return boundary - hh;
        for (const ReachBox& box : room.solids) {
            const float top = box.y - box.halfHeight;
            if (top > oldBottom - 0.001f && top <= newBottom)
                return top - hh;
        }
        return above;
    }

    const ReachRoom& room;
    ReachAbilities abilities;
    const ReachNumbers& numbers;
    const std::vector<ReachBox>& touchBoxes;
    std::vector<Places> touchMasks;
    float hw = 0.0f;
    float hh = 0.0f;
    int jumpCount = 1;
    std::unordered_map<int, Masks> cache;
    std::map<int, Places> groundDone;
    // Per floor height, the places walked from (standing or not).
    std::map<int, Places> walked;
    std::map<int, Places> groundQueue;
    // Flights by height, speed, air jumps left and the node they left.
    std::map<std::tuple<int, int, int, int>, Places> airDone;
    std::map<std::tuple<int, int, int, int>, Places> airQueue;
    std::map<std::pair<int, int>, Places> wallDone;
    std::map<std::pair<int, int>, Places> wallQueue;
    std::map<std::tuple<int, int, int, int>, int> crossings;

    // ---- The graph of places ------------------------------------------------------

    std::vector<ReachNode> nodes;
    // The node whose moves are being followed.
    int current = -1;
    // The nodes of each floor height and wall, with their places.
    std::map<int, std::vector<std::pair<Places, int>>> floorRuns;
    std::map<std::pair<int, int>, std::vector<std::pair<Places, int>>> wallRuns;
    std::map<std::tuple<int, int, int>, int> startNodes;
    // Where each node's moves ended, as places: the nodes holding them are
    // known once the search is done.
    Edges<int> floorEdges;
    Edges<std::pair<int, int>> wallEdges;

    int NewNode(ReachNode::Kind kind, float x, float y, int width)
    {
        ReachNode node;
        node.kind = kind;
        node.x = x;
        node.y = y;
        node.width = width;
        nodes.push_back(node);
        return int(nodes.size()) - 1;
    }

    void Note(int side, int along, int vy, int jumps)
    {
        const auto found = crossings.emplace(std::make_tuple(side, along, vy, jumps), int(result.crossings.size()));
        if (found.second)
            result.crossings.push_back({side, float(along), float(vy), jumps});
        std::vector<int>& noted = nodes[size_t(current)].crossings;
        if (std::find(noted.begin(), noted.end(), found.first->second) == noted.end())
            noted.push_back(found.first->second);
    }

};

RoomSolver::RoomSolver(const ReachRoom& room, const ReachAbilities& abilities, const std::vector<ReachBox>& touchBoxes)
    : room(room), touchBoxes(touchBoxes)
{
    if (this->room.overworld)
        walker = std::make_unique<OverworldSolver>(this->room, abilities, this->touchBoxes);
    else
        solver = std::make_unique<Solver>(this->room, abilities, this->touchBoxes);
}

RoomSolver::~RoomSolver() = default;

int RoomSolver::Add(const ReachStart& start) { return walker ? walker->Start(start) : solver->Start(start); }

void RoomSolver::Run()
{
    if (walker)
        walker->Run();
    else
        solver->Run();
}

const ReachResult& RoomSolver::Result() const { return walker ? walker->Result() : solver->result; }

std::vector<std::pair<int, int>> RoomSolver::Standing() const
{
    return walker ? walker->Standing() : solver->Standing();
}

ReachGraph RoomSolver::Graph() const { return walker ? walker->Graph() : solver->Graph(); }

std::vector<bool> ReachesAny(const std::vector<std::vector<int>>& next, const std::vector<bool>& leads)
{
    // Backwards from the nodes that lead, over the edges reversed.
    std::vector<std::vector<int>> previous(next.size());
    for (size_t node = 0; node < next.size(); ++node) {
        for (int to : next[node])
            previous[size_t(to)].push_back(int(node));
    }
    std::vector<bool> reaches = leads;
    std::vector<int> stack;
    for (size_t node = 0; node < leads.size(); ++node) {
        if (leads[node])
            stack.push_back(int(node));
    }
    while (!stack.empty()) {
        const int node = stack.back();
        stack.pop_back();
        for (int from : previous[size_t(node)]) {
            if (!reaches[size_t(from)]) {
                reaches[size_t(from)] = true;
                stack.push_back(from);
            }
        }
    }
    return reaches;
}

ReachResult SolveRoom(const ReachRoom& room, const ReachAbilities& abilities, const std::vector<ReachStart>& starts,
                      const std::vector<ReachBox>& touchBoxes)
{
    RoomSolver solver(room, abilities, touchBoxes);
    for (const ReachStart& start : starts)
        solver.Add(start);
    solver.Run();
    ReachResult result = solver.Result();
    result.standing = solver.Standing();
    return result;
}

}  // namespace gamecontent
