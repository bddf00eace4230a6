#pragma once
// The leaderboard page of one speedrun course, opened by the
// "showleaderboard" script command. For now an empty page that knows its
// course; the personal best row and racing its ghost come with the
// leaderboard menu.

#include "engine/foundation/HashedString.h"
#include "engine/menus/GameMenu.h"

class LeaderboardMenu : public NGameMenu {
public:
    explicit LeaderboardMenu(const NHashedString& courseName) : courseName(courseName) {}

    NHashedString courseName;
};
