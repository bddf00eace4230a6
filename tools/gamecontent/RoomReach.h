#pragma once
// RoomReach: where the Player can go in one room, moved as the game moves it.
//
// The room is its collision cells (with the ring of its neighbours' edge
// cells), the solid boxes of its entities and its region's water. From each
// way in, the solver steps the Player's box by the game's own movement: the
// rows of PlayerMovement.h and the physics component's steps
// (engine/collision/JumpMotion.h: the jump's arc and hold rule, the pull,
// velocity Verlet, the fall cap, the wall jump's push), which the game's
// fixed step runs too: walking, the held and tapped ground jump, the
// double jump with the boots, wall jumps with the gloves, one-way floors
// (landed on from above, dropped through), hazards. In water (a cell of
// water with the Player's centre in it, or anywhere in an underwater region)
// the Player moves as the game moves it there, by the water's row of the
// jump table: slower walking, a higher and slower jump, a lower fall cap,
// the fall speed carried over where it goes in or out. Nothing swims up
// without a floor, a wall or an air jump to push from, so a pool too deep
// to jump out of is a trap. Without the suit (or, in toxic water, the
// catalyst) water kills.
//
// It follows sets of positions rather than single ones: the Player sets its
// walking speed outright every step, so every position a step of walking
// left or right can reach is taken at once, 1/4 unit apart, while the
// vertical motion of a jump (the same for all of them) is stepped exactly.
// Each set of places is taken once, so the search ends.
//
// What it finds is what some input can do (it never takes a step the game
// would not), with these simplifications, each of which finds less, never
// more, except where said:
//   - a jump lets go of the button after one of a few step counts, and the
//     double jump comes at one of a few steps into the first;
//   - from a wall the gloves hold, the wall jump is taken at once (no slide
//     down first);
//   - the ledge grace is not used: a walk off a ledge falls with one jump
//     fewer;
//   - water is entered and left where the Player's centre crosses into or
//     out of a water cell (in play the box meeting the water's lines
//     switches it, a few units from there);
//   - the solid boxes of entities stand where they are placed (a moving
//     platform is a fixed block; a pushable block is one in the game too,
//     for the Player pushes nothing: PlayerMovement::kPlayerCanPush; a gate
//     is in the room or not, as the campaign's search says: ReachCheck.h).
//
// Coordinates are room units, x right and y down, the box's centre.

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/collision/JumpMotion.h"
#include "game/world/MapFormat.h"

namespace gamecontent {

// What a set of key items lets the Player do.
struct ReachAbilities {
    bool doubleJump = false;
    bool climb = false;
    bool swim = false;
    bool toxicSwim = false;  // with swim
};

struct ReachBox {
    float x = 0.0f;
    float y = 0.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
};

struct ReachRoom {
    // Collision types (MapFormat::kCollision*) of cells -1 .. 32 by -1 .. 28:
    // the room and the ring of its neighbours' edge cells (empty where none).
    static constexpr int kColumns = MapFormat::kRoomColumns + 2;
    static constexpr int kRows = MapFormat::kRoomRows + 2;
    std::array<uint8_t, kColumns * kRows> types{};
    std::vector<ReachBox> solids;
    // The whole room is water (an underwater region), toxic or not.
    bool underwater = false;
    bool toxic = false;
    // Sides (MapFormat::EdgeSide) with no room or link behind them, as the
    // game treats them: rising past such a top stays in the room, above it;
    // such a side holds the Player as a wall does; such a bottom is a pit.
    std::array<bool, MapFormat::kEdgeCount> closed{true, false, false, false};
    // A room of the overworld map: the Player steps from cell to cell there
    // and nothing falls (OverworldReach.h).
    bool overworld = false;

    uint8_t Type(int column, int row) const;
    void SetType(int column, int row, uint8_t type);
};

// A way in: the Player's centre, its vertical speed, and whether it stands
// there (a door or pad arrival: placed and snapped to the ground).
struct ReachStart {
    float x = 0.0f;
    float y = 0.0f;
    float vy = 0.0f;
    // The air jumps left; -1: all the abilities give (a placed arrival).
    int airJumps = -1;
};

// Leaving by a side, at a place along it, with the vertical speed then.
struct ReachCrossing {
    int side = 0;          // MapFormat::EdgeSide
    float along = 0.0f;    // y for the left and right sides, x for the top and bottom
    float vy = 0.0f;
    int airJumps = 0;      // the air jumps left then
};

struct ReachResult {
    // Per touch box asked about: whether the Player's box overlapped it,
    // and a way on from one place where it did (a switch's touch goes on
    // from there with its gates open).
    std::vector<bool> touched;
    std::vector<ReachStart> touchedAt;
    std::vector<ReachCrossing> crossings;
    // Places the Player stands on, as box centres (one per quarter unit
    // would be too many: one per whole unit of x).
    std::vector<std::pair<int, int>> standing;
    bool anything = false;  // some start lay in the open
    // The Player was seen in the room: some of its box below the room's top
    // (above it, on a roof out of the picture, the room is not reached).
    bool seen = false;
    // On the overworld: the rows of water cells a step was refused into.
    std::vector<int> refusedWaterRows;
};

// The places the search went through, as a graph: a node per way in, per
// run of places along a floor walked (the Player walks both ways along it),
// per place on a wall held; an edge where some move from one ends in the
// other. What leaves the room's moves (a death, a side
// crossed, a box touched) is kept on the node it happened from, so a caller
// who knows which sides and boxes lead on can tell the places that cannot
// get out.
struct ReachNode {
    enum Kind { kStart, kFloor, kWall };
    Kind kind = kStart;
    // Some of its places are in water.
    bool wet = false;
    // A place of it (the centre of its leftmost), and how many whole units
    // of x it spans.
    float x = 0.0f;
    float y = 0.0f;
    int width = 0;
    // A hazard, a pit or water it cannot swim in: it dies, and respawns at
    // its checkpoint.
    bool dies = false;
    std::vector<int> next;
    std::vector<int> touches;    // indices of the touch boxes asked about
    std::vector<int> crossings;  // indices in ReachResult::crossings
};

struct ReachGraph {
    std::vector<ReachNode> nodes;
};

// Which nodes can reach one whose leads is set (through next edges).
std::vector<bool> ReachesAny(const std::vector<std::vector<int>>& next, const std::vector<bool>& leads);

// A row of the jump table, land's or water's, as the engine's physics
// derives it (engine/collision/JumpMotion.h); walk is the wall jump's push
// speed too, pushDuration how long the push lasts.
struct ReachMedium {
    NJumpTable table;
    float walk = 0.0f;
    float jumpHeights[2] = {0.0f, 0.0f};
    float pushDuration = 0.0f;
};

// The numbers the solver moves by, taken from the game's tables through the
// engine's physics.
struct ReachNumbers {
    float step = 1.0f / 60.0f;
    ReachMedium land;
    ReachMedium water;
    // Whole steps before a jump may follow the last (the physics' cooldown).
    int cooldownSteps = 0;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
};
const ReachNumbers& GameReachNumbers();

class Solver;
class OverworldSolver;

// A room solved as its ways in become known: each start added is followed
// by the next Run, and what it reaches is added to the result (crossings
// only once each). An overworld room is stepped through as the game steps
// the Player there.
class RoomSolver {
public:
    RoomSolver(const ReachRoom& room, const ReachAbilities& abilities, const std::vector<ReachBox>& touchBoxes);
    ~RoomSolver();
    RoomSolver(const RoomSolver&) = delete;
    RoomSolver& operator=(const RoomSolver&) = delete;

    // The start's node in the graph, -1 when it lies in something solid or
    // out of the room.
    int Add(const ReachStart& start);
    void Run();
    const ReachResult& Result() const;
    std::vector<std::pair<int, int>> Standing() const;
    ReachGraph Graph() const;

private:
    ReachRoom room;
    std::vector<ReachBox> touchBoxes;
    std::unique_ptr<Solver> solver;
    std::unique_ptr<OverworldSolver> walker;
};

// One room from the starts at once, with its standing places.
ReachResult SolveRoom(const ReachRoom& room, const ReachAbilities& abilities, const std::vector<ReachStart>& starts,
                      const std::vector<ReachBox>& touchBoxes);

}  // namespace gamecontent
