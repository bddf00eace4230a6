// The demo's idle countdown (see DemoIdleMenu.h).

#include "game/menus/DemoIdleMenu.h"

#include "engine/dialogue/DialogText.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenusHost.h"

namespace {

const NHashedString& ResumeName()
{
    static const NHashedString Name("Resume");
    return Name;
}

NString IdleString(const char* key)
{
    static const NHashedString File("QuorvaneMenus");
    static const NHashedString Section("DemoIdleMenu");
    return NLocMgr::GetInstance()->GetString(File, Section, NHashedString(key));
}

}  // namespace

DemoIdleMenu::DemoIdleMenu(bool noResume, float seconds)
    : countdown(seconds > 0.0f ? seconds : kDefaultCountdown), countdownLabel(nullptr), resetDone(false)
{
    // A translation or a mod may hold any text here: it is a format only
    // when it asks for exactly the one number.
    countdownFormat = IdleString("Countdown");
    if (!IsSingleValueFormat(countdownFormat.c_str(), DialogValueKind::Integer)) {
        NLogger::Log(FormatTempString("The demo countdown's text \"%s\" is not a format for one number; the "
                                      "seconds are shown alone",
                                      countdownFormat.c_str()));
        countdownFormat = "%d";
    }
    if (noResume)
        noBackClose = true;
    else
        AddStockWidget(new NMenuButton(), IdleString("Prompt"), MenuAlign_Center, kCentreX, 480.0f, 1.0f,
                       ResumeName());
    countdownLabel = static_cast<NMenuLabel*>(
        AddStockWidget(new NMenuLabel(), GetCountdownText(), MenuAlign_Center, kCentreX, 400.0f, 1.0f));
    BuildMenuUnderlay();
}

NString DemoIdleMenu::GetCountdownText() const
{
    return FormatCheckedInt(countdownFormat.c_str(), int32_t(countdown));
}

void DemoIdleMenu::HandleNavigation(int* code, void* data)
{
    NGameMenu::HandleNavigation(code, data);
    const NMenuButton* selected = GetSelectedWidget();
    const bool onResume = selected != nullptr && selected->id == ResumeName();
    switch (*code) {
    case MenuEvent_Accept:
        // Straight back to play, past a pause page beneath.
        if (onResume)
            NMenuMgr::GetInstance()->CloseAll(MenuNavigation_Back);
        break;
    case MenuEvent_Back:
        // Only a page with Resume lets Back close it.
        if (!noBackClose)
            NMenuMgr::GetInstance()->CloseAll(MenuNavigation_Back);
        break;
    case MenuEvent_Frame:
        countdownLabel->SetText(GetCountdownText());
        break;
    default:
        break;
    }
}

void DemoIdleMenu::PreTick(uint8_t mask, float timeStep)
{
    if ((mask & TICKGROUP_ENGINE) != 0)
        countdown -= timeStep;
}

void DemoIdleMenu::Tick(uint8_t mask, float)
{
    if ((mask & TICKGROUP_ENGINE) == 0 || countdown > 0.0f || resetDone)
        return;
    // The page stays through its fade-out and keeps ticking: the reset is
    // asked for once.
    resetDone = true;
    NLogger::Log("Demo idle: the visitor's time is up, back to the title");
    NMenusHost& host = NMenusHost::Get();
    host.ResetToTitle(true);
    NMenuMgr* menus = NMenuMgr::GetInstance();
    menus->CloseAll(MenuNavigation_Back);
    menus->OpenMenu(host.GetTitleScreenMenu(false), MenuNavigation_Forward);
}
