#pragma once

namespace vobrak::engine
{

/** Whether the C library's tanhf gives the classic algorithm's bits, which the LFO's shaper
    computes on every target: then the LFO must give the reference's very bits. */
bool libraryTanhIsTheClassicOne();

} // namespace vobrak::engine
