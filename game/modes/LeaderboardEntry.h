#pragma once
// One row of a speedrun course's leaderboard: from the online service, or
// the player's own best read from the course's ghost file.

#include <cstdint>

#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"

struct LeaderboardEntry {
    NString name;
    // Below 0: no entry, not shown; 0: shown without a rank.
    int32_t rank = -1;
    int32_t score = 0;  // run time in milliseconds
    // Further values of the score; the player's own best holds its deaths.
    NUtilVector<int> details;
    // The service's handle of the entry's ghost file; 0 for the own best.
    int32_t ghostHandle = 0;
};

// The leaderboard's views: ranks from the top, ranks around the player, and
// the player's friends.
enum LeaderboardMode : int32_t {
    LeaderboardMode_Global = 0,
    LeaderboardMode_GlobalUser = 1,
    LeaderboardMode_Friends = 2,
};
