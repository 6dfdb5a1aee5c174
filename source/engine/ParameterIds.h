/*
 * Holds the string under which each parameter is stored. parameterTable uses each constant once,
 * in this same order, and pairs it with a display name and a snapshot field.
 */
#pragma once

/** The string IDs of the 25 parameters. Hosts store automation and sessions
    against these, so they never change. */
namespace ParameterIds
{
    inline constexpr const char* lfoSpeed     = "LFOSpeed";
    /* parameterTable makes this and rndSyncSpeed a choice among 13 note divisions, defaulting to
       index 7, "1/4". */
    inline constexpr const char* lfoSyncSpeed = "LFOSyncSpeed";
    inline constexpr const char* lfoShape     = "LFOShape";
    /* parameterTable shows this one as "LFO Width" and writes it to EngineParameters::lfoWidth. */
    inline constexpr const char* lfoPhase     = "LFOPhase";
    inline constexpr const char* rndSpeed     = "RNDSpeed";
    inline constexpr const char* rndSyncSpeed = "RNDSyncSpeed";
    inline constexpr const char* rndShape     = "RNDShape";
    inline constexpr const char* rndEnvTo     = "RNDEnvTo";
    inline constexpr const char* envSpeed     = "ENVSpeed";
    inline constexpr const char* envSens      = "ENVSens";
    inline constexpr const char* toneColor    = "TONEColor";
    inline constexpr const char* toneSlope    = "TONESlope";
    inline constexpr const char* modLfo       = "MODLfo";
    inline constexpr const char* modRnd       = "MODRnd";
    inline constexpr const char* mainMix      = "MAINMix";
    inline constexpr const char* mainLag      = "MAINLag";
    inline constexpr const char* inputLevel   = "INPUTLevel";
    inline constexpr const char* outputLevel  = "OUTPUTLevel";
    inline constexpr const char* toneFreq     = "TONEFreq";
    inline constexpr const char* toneQ        = "TONEQ";
    /* From here to the end, each is a switch. lfoSync, rndSync and rndBounce default to Off;
       tonePre and toneDry default to On. */
    inline constexpr const char* lfoSync      = "LFOSync";
    inline constexpr const char* rndSync      = "RNDSync";
    inline constexpr const char* rndBounce    = "RNDBounce";
    inline constexpr const char* tonePre      = "TONEPre";
    inline constexpr const char* toneDry      = "TONEDry";
}
