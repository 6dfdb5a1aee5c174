// Builds the reference engine of the equivalence tests: the engine's sources as they were
// before their hot paths were rewritten for speed, kept verbatim in reference/ (namespace
// vobrak::engine::reference) as the plain scalar oracle. The tone filter has a translation
// unit of its own (ReferenceToneFilter.cpp): it shares an internal constant's name with the
// frame.
#include "reference/EllipticLowpass.cpp"
#include "reference/Engine.cpp"
#include "reference/EnvelopeFollower.cpp"
#include "reference/LagDelay.cpp"
#include "reference/ModulationRouting.cpp"
#include "reference/ParameterSmoother.cpp"
#include "reference/Phasor.cpp"
#include "reference/RandomModulator.cpp"
#include "reference/StereoLfo.cpp"
