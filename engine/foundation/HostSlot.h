#pragma once
// The slot through which a module reaches its host: the interface the module
// states, the default written beside it (what a tool or a test without a game
// gets), and the game object while it holds the core slot. Get() is one load:
// no lookup, no cast, never null.
//
//     class NDialogueHost : public NHostSlot<NDialogueHost> { ... };
//     template <> NHostSlot<NDialogueHost>::Slot NHostSlot<NDialogueHost>::slot;
//
//     // DialogueHost.cpp, beside the default:
//     template <> NHostSlot<NDialogueHost>::Slot NHostSlot<NDialogueHost>::slot = {&gDefault, &gDefault};

template <class Host>
class NHostSlot {
public:
    // The host handed in, otherwise the default.
    static Host& Get() { return *slot.installed; }
    // Hands a host in; null puts the default back.
    static void Install(Host* host) { slot.installed = host != nullptr ? host : slot.fallback; }
    // Puts the default back when this host is the one handed in.
    static void Withdraw(const Host* host)
    {
        if (slot.installed == host)
            slot.installed = slot.fallback;
    }

protected:
    NHostSlot() = default;
    ~NHostSlot() = default;

private:
    struct Slot {
        Host* installed;
        Host* fallback;
    };
    // Defined with the default, beside each interface; declared after it.
    static Slot slot;
};
