#pragma once
// The switches of the game's picture: change callbacks of the "CRTSim",
// "Anaglyph3D", "ShowMinimap" and "ShowBorder" variables, also called by the
// option pages after they change one. Each reads the game object and does
// nothing while the objects it switches do not exist.

void OnCRTSimChanged();
void OnAnaglyph3DChanged();
void OnShowMinimapChanged();
void OnShowBorderChanged();
