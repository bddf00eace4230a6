#pragma once
// A room drawn as text for the reach tests (and the Player's beside the
// solver): 28 rows of 32 cells, walled all round, its floor's top at y 208
// (row 26), with carves setting the cells of columns first .. last, rows
// top .. bottom.

#include <string>
#include <vector>

namespace walledroom {

struct Carve {
    int first, last, top, bottom;
    char cell;
};

inline std::vector<std::string> Walled(const std::vector<Carve>& carves)
{
    std::vector<std::string> rows(28, "#..............................#");
    rows[0] = rows[26] = rows[27] = std::string(32, '#');
    for (const Carve& carve : carves) {
        for (int row = carve.top; row <= carve.bottom; ++row)
            rows[size_t(row)].replace(size_t(carve.first), size_t(carve.last - carve.first + 1),
                                      std::string(size_t(carve.last - carve.first + 1), carve.cell));
    }
    return rows;
}

}  // namespace walledroom
