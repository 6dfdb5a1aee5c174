// The optimised engine against the reference engine (reference/: the plain scalar code it was
// rewritten from), on the same input, parameters and transport.

#include "EllipticLowpass.h"
#include "Engine.h"
#include "EnvelopeFollower.h"
#include "ClassicTanhProbe.h"
#include "TargetPinning.h"
#include "NormalisedCascade.h"
#include "LagDelay.h"
#include "ParameterTable.h"
#include "ParameterSmoother.h"
#include "RandomModulator.h"
#include "StereoLfo.h"
#include "ToneFilter.h"

#include "reference/EllipticLowpass.h"
#include "reference/Engine.h"
#include "reference/EnvelopeFollower.h"
#include "reference/LagDelay.h"
#include "reference/ParameterSmoother.h"
#include "reference/ToneFilter.h"
#include "reference/RandomModulator.h"
#include "reference/StereoLfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace engine = vobrak::engine;
namespace reference = vobrak::engine::reference;

constexpr int slice = engine::maxSliceLength;

/** sqrt (sum (a − b)² / sum b²): the error's level relative to the reference signal's. */
double relativeRms (const std::vector<float>& a, const std::vector<float>& b)
{
    double error = 0.0, signal = 0.0;
    for (size_t i = 0; i < b.size(); ++i)
    {
        error += std::pow ((double) a[i] - (double) b[i], 2.0);
        signal += std::pow ((double) b[i], 2.0);
    }
    return signal > 0.0 ? std::sqrt (error / signal) : std::sqrt (error);
}

/** Noise under a slow swell plus a sine, different per channel; loud enough to drive the
    saturators hard at the peaks and quiet enough between them to sit in their linear range. */
std::vector<float> testSignal (int length, double rate, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const double swell = 0.05 + 0.95 * std::pow (std::sin (3.1 * t + seed), 2.0);
        x[(size_t) i] = (float) (swell * (0.6 * noise (random) + 0.5 * std::sin (2.0 * M_PI * (220.0 + 110.0 * seed) * t)));
    }
    return x;
}

struct Mode
{
    float slope, colour, resonance;
    bool tonePre, toneDry, sync;
    double rate;

    std::string describe() const
    {
        std::ostringstream s;
        s << "rate " << rate << " slope " << slope << " colour " << colour << " Q " << resonance << " pre " << tonePre
          << " dry " << toneDry << " sync " << sync;
        return s.str();
    }
};

/** Runs both engines through the same seconds of audio in host blocks of varying size, with
    automation on the tone frequency, the mix and the LFO speed. Returns the worse channel's
    relative RMS error. */
double compareEngines (const Mode& mode, double seconds)
{
    auto optimised = std::make_unique<engine::Engine>();
    auto plain = std::make_unique<reference::Engine>();
    optimised->prepare (mode.rate);
    plain->prepare (mode.rate);

    const int length = (int) (seconds * mode.rate);
    const auto left = testSignal (length, mode.rate, 1);
    const auto right = testSignal (length, mode.rate, 2);
    std::vector<float> outLeft[2] = { left, left }, outRight[2] = { right, right };

    auto p = engine::defaultParameters();
    p.toneSlope = (int) mode.slope;
    p.toneColour = mode.colour;
    p.toneQ = mode.resonance;
    p.tonePre = mode.tonePre;
    p.toneDry = mode.toneDry;
    p.lfoSync = p.rndSync = mode.sync;
    p.inputLevel = 0.85f;
    p.envSens = 0.5f;
    p.mainLag = 0.7f;
    p.rndBounce = true;

    engine::HostTransport transport;
    transport.hasPlayHead = transport.hasPosition = transport.hasTempo = transport.hasQuarterNotePosition = true;
    transport.isPlaying = true;
    transport.tempo = 123.0;

    const int blockSizes[] = { 512, 333, 64, 1500, 7 };
    int block = 0;
    for (int start = 0; start < length; ++block)
    {
        const int n = std::min (blockSizes[block % 5], length - start);
        p.toneFreq = 0.3f + 0.4f * (float) (block % 40) / 40.0f;
        p.mainMix = 0.3f + 0.4f * (float) (block % 25) / 25.0f;
        p.lfoSpeed = 0.4f + 0.3f * (float) (block % 60) / 60.0f;
        transport.quarterNotePosition = start / mode.rate * transport.tempo / 60.0;

        float* a[2] = { outLeft[0].data() + start, outRight[0].data() + start };
        float* b[2] = { outLeft[1].data() + start, outRight[1].data() + start };
        optimised->process (a, 2, n, p, transport);
        plain->process (b, 2, n, p, transport);
        start += n;
    }

    // The optimised engine's meters unroll their smoothing over up to four samples, which
    // rounds differently: nothing like an error the editor could show.
    EXPECT_NEAR (optimised->getEnvMeter(), plain->getEnvMeter(), 1.0e-4f * (1.0f + std::abs (plain->getEnvMeter())));
    EXPECT_NEAR (optimised->getMainMeter(), plain->getMainMeter(), 1.0e-4f * (1.0f + std::abs (plain->getMainMeter())));
    EXPECT_NEAR (optimised->getLfoMeter(), plain->getLfoMeter(), 1.0e-4f);
    EXPECT_NEAR (optimised->getRndMeter(), plain->getRndMeter(), 1.0e-4f);

    return std::max (relativeRms (outLeft[0], outLeft[1]), relativeRms (outRight[0], outRight[1]));
}

TEST (Equivalence, WholeEngineMatchesTheReferenceInEveryMode)
{
    // Every slope with every colour at every rate; resonance, the order of the stages, the
    // dry path's route and tempo sync take both their settings at every rate too.
    const float colours[] = { 0.0f, 0.33f, 0.5f, 1.0f };
    std::map<std::string, double> worst;
    const auto note = [&] (const std::string& key, double error) { worst[key] = std::max (worst[key], error); };

    // On the widest kernels and on the plainest, which may run every loop a lane at a time.
    const std::set<engine::kernels::Target> targets { engine::kernels::widest(), engine::kernels::plainest() };
    for (const auto target : targets)
    {
        const std::string targetName = engine::kernels::name (target);
        SCOPED_TRACE (targetName);
        const engine::kernels::ScopedTarget pinned (target);

        for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        {
            for (int k = 0; k < 16; ++k)
            {
                const Mode mode { (float) (k % 4), colours[k / 4], (float) (k & 1), ((k >> 1) & 1) != 0,
                                  ((k / 4 + k) & 1) == 0, ((k >> 2) & 1) != 0, rate };
                SCOPED_TRACE (mode.describe());
                const double error = compareEngines (mode, 1.25);
                EXPECT_LT (error, 1.0e-5);

                std::ostringstream r;
                r << "rate " << rate;
                note (r.str(), error);
                note ("slope " + std::to_string ((int) mode.slope), error);
                std::ostringstream c;
                c << "colour " << mode.colour;
                note (c.str(), error);
                note (std::string ("Q ") + (mode.resonance > 0.0f ? "1" : "0"), error);
                note (std::string ("TONEPre ") + (mode.tonePre ? "on" : "off"), error);
                note (std::string ("TONEDry ") + (mode.toneDry ? "on" : "off"), error);
                note (std::string ("sync ") + (mode.sync ? "on" : "off"), error);
                note ("on " + targetName, error);
            }
        }
    }

    std::cout << "[equivalence] worst relative RMS error against the reference engine:\n";
    for (const auto& [key, error] : worst)
        std::cout << "[equivalence]   " << std::setw (14) << std::left << key << std::scientific << std::setprecision (2)
                  << error << "\n";
}

TEST (Equivalence, WideToneKernelMatchesThePlainOne)
{
    // The wide kernel performs the plain kernel's operations, fusing products into sums, so
    // the two differ by rounding alone, far below the reference tolerance. Driven hard with
    // full resonance, every block switches colour and slope.
    if (engine::kernels::widest() == engine::kernels::plainest())
        GTEST_SKIP() << "this processor runs only the plain kernel";

    for (const float rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        const std::uint64_t factor = rate < 88200.0f ? 2 : 1;
        auto wide = std::make_unique<engine::ToneFilter>();
        auto plain = std::make_unique<engine::ToneFilter>();
        wide->prepare (rate, factor);
        plain->prepare (rate, factor);

        std::mt19937 random (9);
        std::uniform_real_distribution<float> noise (-3.0f, 3.0f);
        std::vector<float> wideOut, plainOut;
        for (int block = 0; block < 40; ++block)
        {
            const float freq = 0.1f + 0.02f * (float) block, colour = (float) (block % 5) / 4.0f;
            wide->setTargets (freq, colour, 1.0f, (float) (block % 4));
            plain->setTargets (freq, colour, 1.0f, (float) (block % 4));

            const int n = block % 3 == 0 ? slice : 1 + block * 7 % 11;
            std::vector<float> l ((size_t) n), r ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                l[(size_t) i] = noise (random);
                r[(size_t) i] = noise (random);
            }
            auto l2 = l, r2 = r;
            float* a[2] = { l.data(), r.data() };
            float* b[2] = { l2.data(), r2.data() };

            {
                const engine::kernels::ScopedTarget widest (engine::kernels::widest());
                wide->process (a, n);
            }
            {
                const engine::kernels::ScopedTarget plainest (engine::kernels::plainest());
                plain->process (b, n);
            }

            wideOut.insert (wideOut.end(), l.begin(), l.end());
            wideOut.insert (wideOut.end(), r.begin(), r.end());
            plainOut.insert (plainOut.end(), l2.begin(), l2.end());
            plainOut.insert (plainOut.end(), r2.begin(), r2.end());
        }
        EXPECT_LT (relativeRms (wideOut, plainOut), 1.0e-6) << rate;
        for (size_t i = 0; i < wideOut.size(); ++i)
            ASSERT_NEAR (wideOut[i], plainOut[i], 1.0e-5f) << rate << " sample " << i;
    }
}

TEST (Equivalence, ToneFilterOutsideTheEngineCasesMatchesTheReference)
{
    // The engine only asks for factors 1 and 2; other factors (and designs) run the
    // kernel's general form.
    for (const std::uint64_t factor : { 3, 4 })
    {
        auto optimised = std::make_unique<engine::ToneFilter>();
        auto plain = std::make_unique<reference::ToneFilter>();
        optimised->prepare (44100.0f, factor);
        plain->prepare (44100.0f, factor);
        optimised->setTargets (0.7f, 0.4f, 0.8f, 3.0f);
        plain->setTargets (0.7f, 0.4f, 0.8f, 3.0f);

        std::mt19937 random (21);
        std::uniform_real_distribution<float> noise (-2.0f, 2.0f);
        std::vector<float> outA, outB;
        for (int block = 0; block < 20; ++block)
        {
            const int n = 200 + block * 41;
            std::vector<float> l ((size_t) n), r ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                l[(size_t) i] = noise (random);
                r[(size_t) i] = noise (random);
            }
            auto l2 = l, r2 = r;
            float* a[2] = { l.data(), r.data() };
            float* b[2] = { l2.data(), r2.data() };
            optimised->process (a, n);
            plain->process (b, n);
            outA.insert (outA.end(), l.begin(), l.end());
            outB.insert (outB.end(), l2.begin(), l2.end());
        }
        EXPECT_LT (relativeRms (outA, outB), 1.0e-5) << "factor " << factor;
    }
}

TEST (Equivalence, NormalisedCascadeMatchesTheReferenceCascade)
{
    // The engine's designs (12th order twice oversampled, 2nd order at the engine rate) and an
    // odd order, which has a section without a unit-circle zero pair.
    struct Case
    {
        float rate, passband, stopband;
    };
    const Case cases[] = { { 88200.0f, 20000.0f, 22049.0f }, { 96000.0f, 21768.7f, 23998.9f },
                           { 192000.0f, 87074.8f, 95995.6f }, { 48000.0f, 10000.0f, 12000.0f } };

    for (const auto& c : cases)
    {
        auto optimised = std::make_unique<engine::EllipticLowpass>();
        auto plain = std::make_unique<reference::EllipticLowpass>();
        optimised->design (c.rate, c.passband, c.stopband);
        plain->design (c.rate, c.passband, c.stopband);

        std::mt19937 random (4);
        std::uniform_real_distribution<double> noise (-1.0, 1.0);
        engine::NormalisedCascade cascades[2] { engine::NormalisedCascade (*optimised), engine::NormalisedCascade (*optimised) };
        double worst = 0.0, peak = 0.0;
        for (int i = 0; i < 20000; ++i)
        {
            const double x[2] = { noise (random), i % 100 == 0 ? 1.0 : 0.0 };
            for (int ch = 0; ch < 2; ++ch)
            {
                const double expected = plain->processSample (x[ch], ch);
                worst = std::max (worst, std::abs (cascades[ch].process (x[ch]) - expected));
                peak = std::max (peak, std::abs (expected));
            }
        }
        EXPECT_LT (worst, 1.0e-12 * peak) << c.rate << " order " << optimised->getOrder();
        EXPECT_EQ (optimised->hasUnitCircleZeros(), optimised->getOrder() % 2 == 0);
    }
}

TEST (Equivalence, BitExactStagesStayBitExact)
{
    // The stages whose values decide when the random modulator steps (the envelope sets its
    // rate) or that feed no rounding back (lag, smoother) were restructured without changing
    // a single operation: they must give the same bits.
    std::mt19937 random (12);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    {
        // A smoother that stalls short of its target (absolute threshold against float
        // resolution) and one that glides and snaps.
        engine::ParameterSmoother a (1.0f);
        reference::ParameterSmoother b (1.0f);
        a.prepare (48000.0f);
        b.prepare (48000.0f);
        for (int block = 0; block < 300; ++block)
        {
            const float target = block < 150 ? 7.3f : 0.25f;
            a.setTarget (target);
            b.setTarget (target);
            const int n = 1 + block * 37 % slice;
            a.process (n);
            b.process (n);
            for (int i = 0; i < slice; ++i)
                ASSERT_EQ (a[i], b[i]) << block << " " << i;
            ASSERT_EQ (a.isActive(), b.isActive());
        }
    }

    {
        auto a = std::make_unique<engine::EnvelopeFollower>();
        auto b = std::make_unique<reference::EnvelopeFollower>();
        a->prepare (44100.0f);
        b->prepare (44100.0f);
        std::vector<float> l (slice), r (slice), ea (slice), eb (slice), ma (slice), mb (slice);
        for (int block = 0; block < 60; ++block)
        {
            a->setTargets (20.0f + (float) (block % 3), 6.0f);
            b->setTargets (20.0f + (float) (block % 3), 6.0f);
            for (int i = 0; i < slice; ++i)
            {
                l[(size_t) i] = noise (random) * (block % 2 ? 1.0f : 0.01f);
                r[(size_t) i] = noise (random);
            }
            a->process (l.data(), r.data(), slice, ea.data(), ma.data());
            b->process (l.data(), r.data(), slice, eb.data(), mb.data());
            ASSERT_EQ (ea, eb) << block;
            ASSERT_EQ (ma, mb) << block;
        }
    }

    // The lag on every kernel target.
    for (const auto target : engine::kernels::everyAvailableTarget())
    {
        SCOPED_TRACE (engine::kernels::name (target));
        const engine::kernels::ScopedTarget pinned (target);
        auto a = std::make_unique<engine::LagDelay>();
        auto b = std::make_unique<reference::LagDelay>();
        a->setTargets (0.4f, 0.7f);
        b->setTargets (0.4f, 0.7f);
        a->prepare (48000.0f);
        b->prepare (48000.0f);
        std::vector<float> la (slice), ra (slice), lb, rb, dl (slice), dr (slice);
        for (int block = 0; block < 400; ++block)
        {
            for (int i = 0; i < slice; ++i)
            {
                la[(size_t) i] = noise (random);
                ra[(size_t) i] = noise (random);
                dl[(size_t) i] = 0.001f + 0.048f * (0.5f + 0.5f * std::sin ((float) (block * slice + i) * 0.0007f));
                dr[(size_t) i] = dl[(size_t) i] * 0.5f;
            }
            // Now and then delays the modulation never asks for: none, a few samples, NaN.
            if (block % 50 == 7)
                for (int i = 100; i < 140; ++i)
                    dl[(size_t) i] = i % 3 == 0 ? 0.0f : i % 3 == 1 ? 0.00005f : std::nanf ("");
            lb = la;
            rb = ra;
            float* sa[2] = { la.data(), ra.data() };
            float* sb[2] = { lb.data(), rb.data() };
            const float* d[2] = { dl.data(), dr.data() };
            const int n = 1 + block * 97 % slice;
            a->process (sa, d, n);
            b->process (sb, d, n);
            ASSERT_EQ (la, lb) << block;
            ASSERT_EQ (ra, rb) << block;
        }
    }
}

TEST (Equivalence, ModulatorsMatchTheReference)
{
    // The LFO must give the reference's very bits: the lag turns a last-bit change of the
    // modulation into a measurable change of bright audio. Its shaper computes the classic
    // tanh on every kernel target, which is the C library's where that is the classic one
    // (the GNU one on x86; elsewhere a rounding apart). The random filter runs two samples per step once its
    // coefficients hold still: a rounding in double precision, which the float output hides.
    const bool libraryTanhIsClassic = engine::libraryTanhIsTheClassicOne();

    for (const auto target : engine::kernels::everyAvailableTarget())
    {
        SCOPED_TRACE (engine::kernels::name (target));
        const engine::kernels::ScopedTarget pinned (target);
        engine::StereoLfo lfoA;
        reference::StereoLfo lfoB;
        engine::RandomModulator rndA;
        reference::RandomModulator rndB;
        lfoA.prepare (44100.0f);
        lfoB.prepare (44100.0f);
        rndA.prepare (44100.0f);
        rndB.prepare (44100.0f);

        std::vector<float> shape (slice), depth (slice, 0.8f), envToRate (slice, 3.0f);
        std::vector<float> la (slice), ra (slice), ma (slice), lb (slice), rb (slice), mb (slice);
        std::vector<float> oa (slice), ob (slice), qa (slice), qb (slice);
        float worstLfo = 0.0f, worstRandom = 0.0f;
        for (int block = 0; block < 200; ++block)
        {
            lfoA.setTargets (3.0f + (float) (block % 4), 0.2f);
            lfoB.setTargets (3.0f + (float) (block % 4), 0.2f);
            rndA.setTargets (8.0f, block < 100 ? 20.0f : 3.0f, block % 2 ? 2.0f : 0.707f);
            rndB.setTargets (8.0f, block < 100 ? 20.0f : 3.0f, block % 2 ? 2.0f : 0.707f);
            // A drive that glides in some slices and holds in others, 0 (the plain triangle) included.
            for (int i = 0; i < slice; ++i)
                shape[(size_t) i] = block % 3 == 0 ? 0.3f + 0.01f * (float) i : block % 3 == 1 ? 7.0f : 0.0f;

            const int n = 1 + block * 53 % slice;
            const engine::SyncState sync;
            lfoA.process (n, sync, shape.data(), depth.data(), la.data(), ra.data(), ma.data());
            lfoB.process (n, sync, shape.data(), depth.data(), lb.data(), rb.data(), mb.data());
            rndA.process (n, sync, 0.5f, envToRate.data(), depth.data(), oa.data(), qa.data());
            rndB.process (n, sync, 0.5f, envToRate.data(), depth.data(), ob.data(), qb.data());
            for (int i = 0; i < n; ++i)
            {
                worstLfo = std::max ({ worstLfo, std::abs (la[(size_t) i] - lb[(size_t) i]),
                                       std::abs (ra[(size_t) i] - rb[(size_t) i]), std::abs (ma[(size_t) i] - mb[(size_t) i]) });
                worstRandom = std::max ({ worstRandom, std::abs (oa[(size_t) i] - ob[(size_t) i]),
                                          std::abs (qa[(size_t) i] - qb[(size_t) i]) });
            }
        }
        if (libraryTanhIsClassic)
            EXPECT_EQ (worstLfo, 0.0f);
        else
            EXPECT_LT (worstLfo, 1.0e-6f);
        EXPECT_LT (worstRandom, 1.0e-6f);
    }
}

} // namespace
