#pragma once
// LeaderboardMenu: the leaderboard page of one speedrun course, opened by
// the "showleaderboard" script command. No online service answers here, so
// the page shows the player's own best, read from the course's ghost file,
// or a line saying there is none. Choosing the row and confirming copies
// that ghost file to "Leaderboard Ghost", closes the menus, resets the run
// and sends the player to the course's start to race the ghost.
//
// Widgets, by index: 0 Back, 1 PrevPage, 2 NextPage, 3 PrevMode, 4 NextMode
// (the four shown but never selectable, so the page keeps its first view
// and range), 5 the title, then the rows from 6 on, or the no-entries line.
// Texts: the string file "QuorvaneMenus", section "LeaderboardMenu"; the
// course's name from the section "Leaderboards", keyed by the board name.
//
// Main thread only.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilVector.h"
#include "engine/menus/GameMenu.h"
#include "game/modes/LeaderboardEntry.h"

class LeaderboardMenu : public NGameMenu {
public:
    // Every row is laid out this wide, menu units.
    static constexpr float kRowWidth = 896.0f;
    static constexpr float kTextSize = 0.6f;
    static constexpr int32_t kFirstRowIndex = 6;

    // Handles back itself, then builds the page.
    explicit LeaderboardMenu(const NHashedString& courseId);

    void HandleNavigation(int* code, void* data) override;

    // Unless closing: the entries again (the personal best when there is
    // one), then the page.
    void Refresh();
    // The ranges and views; only their buttons call them.
    void PrevPage();
    void NextPage();
    void PrevMode();
    void NextMode();
    // Every widget and underlay made anew.
    void BuildPage(bool requesting);
    // The row of entry index: name, leader dots and time, 896 units wide.
    void AddEntryRow(uint32_t index);
    void AddEntry(const LeaderboardEntry& entry) { entries.push(entry); }
    // The confirmation's Yes: the race copy, then the race.
    static void OnRaceGhostConfirmed(void* page);

    NUtilVector<LeaderboardEntry> entries;
    NHashedString courseId;
    // The course id with every space as "_".
    NHashedString boardName;
    LeaderboardMode mode = LeaderboardMode_GlobalUser;
    int32_t rangeStart = -4;
    int32_t rangeEnd = 5;
    // Set by back: refreshes do nothing from then on.
    bool closing = false;

private:
    // The view with its first range, then the page again.
    void SetMode(LeaderboardMode newMode);
    // Asks whether to race the course's ghost; every row races that one file.
    void ConfirmRace();
};
