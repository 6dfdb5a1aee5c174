#pragma once

namespace vobrak::engine
{

/** One modulator's tempo-sync facts for the current slice, gathered by the frame
    from the host's position once per block. */
struct SyncState
{
    bool enabled = false;     // the modulator's sync switch
    float syncedRate = 0.0f;  // tempo × cycles per beat / 60, in Hz; 0 when the host gives no tempo
    float hostPhase = 0.0f;   // host position in the modulator's cycle, wrapped into 0 … 1
    bool playing = false;
    bool firstSlice = false;  // first slice of the block: the only place the phase is re-aligned
};

} // namespace vobrak::engine
