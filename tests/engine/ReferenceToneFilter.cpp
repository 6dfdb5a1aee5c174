// The reference tone filter; see ReferenceEngine.cpp.
#include "reference/ToneFilter.cpp"
