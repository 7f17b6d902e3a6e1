// The development host's remote panel of a VI: the VI whose panel the host
// shows through the host-target protocol.
#pragma once

class VirtualInstrument;

class RemotePanel {
public:
    explicit RemotePanel(VirtualInstrument* vi) : m_vi(vi) {}
    VirtualInstrument* VI() const { return m_vi; }

private:
    VirtualInstrument* m_vi;
};
