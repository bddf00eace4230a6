#pragma once
// Starting a campaign:
//
//  - CampaignMenu: the choice of campaign for a new game when the data
//    sources hold more than one "*.qdd" file; six rows a page, with paging
//    when there are more.
//  - CampaignLoadingMenu: the "Loading" screen. It covers the picture with
//    the wipe overlay while it exists; once its fade-in is over it loads the
//    campaign (and for a continued game puts the player back at the resume
//    point). The campaign loader's menu closer then closes every menu.
//
// Texts come from the string file "QuorvaneMenus". Main thread only.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"
#include "engine/menus/GameMenu.h"

// The data paths of the campaign files ("*.qdd") of every data source, in
// search order.
void ListCampaignFiles(NUtilVector<NString>& outFiles);
// The "Name" of the campaign file's "Campaign" node; empty for a file that
// cannot be read.
NString ReadCampaignName(const NString& file);
// The listed campaign file the hashed name names, when that campaign lists
// the map; false otherwise (a save names them, and the user can change it).
// outCampaignFound, when given, is set when the campaign is listed at all.
bool FindSavedCampaign(const NHashedString& campaign, const NHashedString& map, NString& outFile,
                       bool* outCampaignFound = nullptr);
// A message box with the text of key in section "Loading", opened forward.
void ShowLoadingNotice(const char* key);
// What every new game does before its campaign loads: the saved game goes
// (store and file), the world is shown and the player starts over. The
// randomizer is left as it is.
void BeginNewGame();
// A new loading screen for the campaign, opened forward.
void OpenCampaignLoading(const NString& file, bool continueGame, bool newGame);

class CampaignMenu : public NGameMenu {
public:
    static constexpr int32_t kRowsPerPage = 6;
    // Widgets before the campaign rows.
    enum { Widget_Back = 0, Widget_PreviousPage, Widget_NextPage, Widget_PageLabel, Widget_Title, Widget_FirstRow };

    CampaignMenu();

    void HandleNavigation(int* code, void* data) override;
    // Every widget anew for the current page; a rebuilt page (not initial)
    // is shown at once.
    void Build(bool initial);
    // The row of campaign index, then the page label.
    void AddCampaignRow(int32_t index);
    void UpdatePageLabel();
    int32_t GetPageCount() const;

    int32_t page;
    NUtilVector<NString> campaignFiles;
    NUtilVector<NString> campaignNames;

private:
    // The campaign the selected row shows; -1 when no row is selected.
    int32_t GetSelectedCampaign() const;
    void DrawSelectedName();
};

class CampaignLoadingMenu : public NGameMenu {
public:
    // Shows the wipe overlay, parked over the picture, and hides the world.
    CampaignLoadingMenu();
    // Hides the overlay and shows the world again.
    ~CampaignLoadingMenu() override;

    void HandleNavigation(int* code, void* data) override;
    void SetCampaign(const NString& file, bool continueGame, bool newGame);

    NString campaignFile;
    bool continueFlag;
    bool newGameFlag;
};
