#pragma once
// NCollectComponent marks what can be collected and what collects it; the
// logic core acts on the marks (NLogicCore::TryCollect). It saves nothing.
// Main thread only.

#include "engine/entities/DefinedComponent.h"

class NCollectComponent : public NSerialComponent {
    DECLARE_RTTI(NCollectComponent, NSerialComponent)
public:
    NCollectComponent();
    ~NCollectComponent() override;

    // "Collect"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // The first flag marks what can be collected, the second what collects
    // (NLogicCore::TryCollect).
    void SetFlag(bool value) { flag = value; }
    void SetSecondFlag(bool value) { secondFlag = value; }
    bool GetFlag() const { return flag; }
    bool GetSecondFlag() const { return secondFlag; }

private:
    bool flag;
    bool secondFlag;
};
