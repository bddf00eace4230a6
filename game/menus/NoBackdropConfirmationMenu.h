#pragma once
// NoBackdropConfirmationMenu: the stock question without the darkening
// backdrop, so the picture behind it stays as it is. Main thread only.

#include "engine/menus/DialogMenus.h"

class NoBackdropConfirmationMenu : public NDefaultConfirmationMenu {
public:
    explicit NoBackdropConfirmationMenu(bool withCancel) : NDefaultConfirmationMenu(withCancel) {}

    void OverrideBackdropOpacity(float& opacity) override { opacity = 0.0f; }
};
