#pragma once

namespace vobrak::engine
{

/** One block's snapshot of the 25 parameters, typed as the engine uses them: knob
    positions 0 … 1, choice indices, switches. Each field is filled from its row of
    parameterTable (ParameterTable.h), which also gives the defaults of a freshly
    created plug-in: defaultParameters(). */
struct EngineParameters
{
    float lfoSpeed;
    int lfoSyncSpeed;
    float lfoShape;
    float lfoWidth;
    float rndSpeed;
    int rndSyncSpeed;
    float rndShape;
    float rndEnvTo;
    float envSpeed;
    float envSens;
    float toneColour;
    int toneSlope;
    float modLfo;
    float modRnd;
    float mainMix;
    float mainLag;
    float inputLevel;
    float outputLevel;
    float toneFreq;
    float toneQ;
    bool lfoSync;
    bool rndSync;
    bool rndBounce;
    bool tonePre;
    bool toneDry;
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
