#pragma once
// A host handed in for as long as it lives: once made it is what its slot's
// Get() answers, and once gone the slot's default answers again. A test
// derives one from a default host and overrides only the answers it needs:
//
//     class OnePlayerWorldHost : public NInstalledHost<DefaultWorldHost> {
//     public:
//         WorldPlayer* GetWorldPlayer() override { return player; }
//         WorldPlayer* player = nullptr;
//     };
//
// Main thread only, like the slots. The slot holds the default again
// afterwards, whatever it held before: a host made while a game object holds
// the slot takes the slot from it for good.

template <class DefaultHost>
class NInstalledHost : public DefaultHost {
public:
    NInstalledHost() { DefaultHost::Install(this); }
    ~NInstalledHost() { DefaultHost::Withdraw(this); }

    NInstalledHost(const NInstalledHost&) = delete;
    NInstalledHost& operator=(const NInstalledHost&) = delete;
};
