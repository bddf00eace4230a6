#pragma once
// OverworldReach: where the Player can go in one room of the overworld map,
// stepped as the game steps it there (Player::UpdateOverworldStep): from
// its place, one step north, south, east or west to the centre of the next
// 16-unit cell, refused when the main box swept 12.5 units that way meets
// a cell whose room lines stop the Player's sweep (solid, platform, water
// or toxic water: nobody steps into water there, whatever they hold;
// CollisionLineDef::StopsPlayer) or an entity's solid box, or when the cell
// lies past a side with nothing behind it. Past a side that leads on, the
// step leaves the room there. Nothing falls or jumps: a step whose box
// meets the inner part of a hazard cell dies there and goes no further.
//
// Coordinates are room units, x right and y down, the box's centre. What it
// finds is given as the room solver gives it (RoomReach.h): a node per
// place stood on, edges for the steps between them, and what leaves the
// room (a crossing, a touch, a death) kept on the node it happened from.

#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/gamecontent/RoomReach.h"

namespace gamecontent {

class OverworldSolver {
public:
    OverworldSolver(const ReachRoom& room, const ReachAbilities& abilities, const std::vector<ReachBox>& touchBoxes);

    // The start's node, -1 when its box lies in something solid.
    int Start(const ReachStart& start);
    void Run();
    const ReachResult& Result() const { return result; }
    std::vector<std::pair<int, int>> Standing() const;
    ReachGraph Graph() const { return graph; }

private:
    int NodeAt(float x, float y, ReachNode::Kind kind);
    // Whether the probe that way is stopped; by water, the row of the first
    // water cell met goes to waterRow.
    bool Blocked(float x, float y, int dx, int dy, int& waterRow) const;
    // liquids: only the water and toxic cells, else all but them.
    bool SolidIn(float left, float top, float right, float bottom, float fromLeft, float fromTop, float fromRight,
                 float fromBottom, bool liquids = false, int* liquidRow = nullptr) const;
    bool Deadly(float x, float y) const;
    void Touch(int node, float x, float y);
    void Step(int node, int dx, int dy);

    const ReachRoom& room;
    ReachAbilities abilities;
    const std::vector<ReachBox>& touchBoxes;
    ReachResult result;
    ReachGraph graph;
    std::map<std::pair<int, int>, int> nodes;  // by the centre in quarter units
    std::map<std::pair<int, int>, int> crossings;
    std::vector<int> queue;
};

}  // namespace gamecontent
