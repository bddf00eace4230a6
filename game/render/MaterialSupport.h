#pragma once
// What the game's materials share: loading and releasing their effect by key,
// the settings they answer from, and the guard that keeps a hand-edited
// setting from reaching a shader as inf or NaN.

#include "engine/foundation/HashedString.h"

class NMaterial;
struct GameRenderObjects;
struct QuorvaneSettings;

// Loads the effect under the key and makes the technique the default one; a
// missing technique is logged.
void LoadGameEffect(NMaterial& material, const char* effect, const NHashedString& key, const char* technique);
// Drops one reference to the effect, when the renderer still exists.
void ReleaseGameEffect(const NHashedString& key);

// The game object's settings, or the registration defaults' zeros without one.
const QuorvaneSettings& GameSettings();
// The pipeline's objects of the game object, or null without one.
GameRenderObjects* GamePipeline();

// The value when it is finite and above 0, else the fallback.
float PositiveOr(float value, float fallback);

// The menu manager's backdrop opacity: 0 without menus, 1 with one shown.
float MenuBackdropOpacity();
