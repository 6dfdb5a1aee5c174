#pragma once

namespace vobrak::engine
{

/** One block's snapshot of the 25 parameters, as the parameter tree holds them:
    knob positions 0 … 1, choice indices as whole numbers, switches 0 or 1.
    The defaults are those of a freshly created plug-in. */
struct EngineParameters
{
    float lfoSpeed = 0.2f;
    float lfoSyncSpeed = 7.0f;
    float lfoShape = 0.5f;
    float lfoPhase = 0.5f;
    float rndSpeed = 0.5f;
    float rndSyncSpeed = 7.0f;
    float rndShape = 0.8f;
    float rndEnvTo = 0.5f;
    float envSpeed = 0.5f;
    float envSens = 0.0f;
    float toneColor = 0.5f;
    float toneSlope = 0.0f;
    float modLfo = 0.5f;
    float modRnd = 0.25f;
    float mainMix = 0.5f;
    float mainLag = 0.5f;
    float inputLevel = 0.68f;
    float outputLevel = 0.68f;
    float toneFreq = 0.5f;
    float toneQ = 0.0f;
    float lfoSync = 0.0f;
    float rndSync = 0.0f;
    float rndBounce = 0.0f;
    float tonePre = 1.0f;
    float toneDry = 1.0f;
};

/** What the host's play head said at the start of a block. */
struct HostTransport
{
    bool hasPlayHead = false;
    bool hasPosition = false;   // the play head answered with a position
    bool isPlaying = false;
    bool hasTempo = false;
    double tempo = 0.0;         // beats per minute
    bool hasQuarterNotePosition = false;
    double quarterNotePosition = 0.0;
};

} // namespace vobrak::engine
