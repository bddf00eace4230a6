#pragma once
// A receiver of typed text. Receivers push themselves on the host's
// text-input stack while they take text (the menus' host, or the game object
// itself) and remove themselves when done; only the top of the stack gets the
// frame's text.

#include <SDL_events.h>

class NQELTextInput {
public:
    virtual ~NQELTextInput() {}

    // An IME composition update, handed on as soon as the event pump sees it.
    virtual void OnTextEditing(const SDL_TextEditingEvent&) {}
    // One piece of typed UTF-8 text, zero-terminated, at most 31 bytes.
    virtual void OnTextInput(const SDL_TextInputEvent&) {}
};
