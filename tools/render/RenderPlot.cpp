/*
 * Draws a fixed 1400×760 PNG with three stacked panes: the input waveform, the output waveform,
 * and the lag's delay time. Both waveforms share one scale, set by the louder peak of the two
 * buffers, so their levels can be compared directly. Each pane is sampled per pixel column over
 * the output's length. The file itself is produced through writeFileSafely, which is given a
 * temporary file to write the PNG into.
 */
#include "RenderPlot.h"

#include "AudioWriter.h"

namespace
{
    const juce::Colour background (0xff16181d), grid (0xff2c3039), text (0xffd8dbe2);
    const juce::Colour inputColour (0xff7fb3ff), outputColour (0xffff7c7c), delayColour (0xffffd27c);

    void drawFrame (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title)
    {
        g.setColour (grid);
        g.drawRect (area, 1.0f);
        g.drawHorizontalLine ((int) area.getCentreY(), area.getX(), area.getRight());
        g.setColour (text);
        g.setFont (14.0f);
        g.drawText (title, area.reduced (6.0f, 4.0f).toNearestInt(), juce::Justification::topLeft);
    }

    /** Min-max envelope of all channels per pixel column, so every peak shows. */
    void drawWaveform (juce::Graphics& g, juce::Rectangle<float> area, const juce::AudioBuffer<float>& audio,
                       int length, float scale, juce::Colour colour)
    {
        g.setColour (colour);
        // After the 20-pixel margin on each side the panes are 1360 columns wide. At 48000
        // samples, column 0 covers samples 0 to 35.
        const int columns = (int) area.getWidth();
        for (int x = 0; x < columns; ++x)
        {
            const int from = (int) ((juce::int64) x * length / columns);
            // When the file is shorter than the pane, std::max still gives each column at least
            // one sample.
            const int to = std::max (from + 1, (int) ((juce::int64) (x + 1) * length / columns));
            // Starting both bounds at 0 makes every column's line touch the centre, even where the
            // signal stays on one side.
            float low = 0.0f, high = 0.0f;
            for (int c = 0; c < audio.getNumChannels(); ++c)
            {
                const auto range = juce::FloatVectorOperations::findMinAndMax (audio.getReadPointer (c, from),
                                                                               std::min (to, audio.getNumSamples()) - from);
                low = std::min (low, range.getStart());
                high = std::max (high, range.getEnd());
            }
            // The peak maps to 45% of the pane height above or below the centre, leaving a margin.
            // Values beyond the shared peak are clipped by jlimit.
            const auto y = [&] (float v) { return area.getCentreY() - juce::jlimit (-1.0f, 1.0f, v * scale) * area.getHeight() * 0.45f; };
            g.drawVerticalLine ((int) area.getX() + x, y (high), y (low) + 1.0f);
        }
    }
}

juce::Image drawRenderPlot (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                            const std::vector<float>& delayTimesMs, double sampleRate)
{
    constexpr int width = 1400, height = 760;
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);

    const int length = output.getNumSamples();
    // The 1e-6 floor keeps scale finite for an all-silent render.
    const float peak = std::max ({ input.getMagnitude (0, input.getNumSamples()), output.getMagnitude (0, length), 1.0e-6f });
    const float scale = 1.0f / peak;

    auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height).reduced (20.0f);
    // Three panes and two 20-pixel gaps share the 720 pixels inside the margin, giving panes of
    // (720 - 40) / 3 ≈ 226.7 pixels.
    const float paneHeight = (area.getHeight() - 40.0f) / 3.0f;
    const auto inputArea = area.removeFromTop (paneHeight);
    area.removeFromTop (20.0f);
    const auto outputArea = area.removeFromTop (paneHeight);
    area.removeFromTop (20.0f);
    const auto delayArea = area.removeFromTop (paneHeight);

    // The duration shown is the output's, which is what the columns span.
    const auto seconds = juce::String (length / sampleRate, 2) + " s";
    // The title shows the shared peak in dBFS, which also sets the output pane's scale.
    drawFrame (g, inputArea, "Input (" + seconds + ", peak " + juce::String (juce::Decibels::gainToDecibels (peak), 1) + " dBFS scale)");
    drawWaveform (g, inputArea, input, length, scale, inputColour);
    drawFrame (g, outputArea, "Output");
    drawWaveform (g, outputArea, output, length, scale, outputColour);

    // The delay time on a fixed 0 to 50 ms scale, the lag's whole range.
    drawFrame (g, delayArea, "Lag delay time, 0 to 50 ms");
    juce::Path delayPath;
    const int columns = (int) delayArea.getWidth();
    for (int x = 0; x < columns && ! delayTimesMs.empty(); ++x)
    {
        // Columns spread evenly over the delay times whatever their count. With 1360 columns and
        // 680 values, each value is drawn for two columns.
        const auto index = (size_t) ((juce::int64) x * (juce::int64) delayTimesMs.size() / columns);
        const float ms = juce::jlimit (0.0f, 50.0f, delayTimesMs[std::min (index, delayTimesMs.size() - 1)]);
        // 0 ms sits on the pane's bottom edge and 50 ms on its top. The clamp above keeps stray
        // values inside the pane.
        const float y = delayArea.getBottom() - ms / 50.0f * delayArea.getHeight();
        if (x == 0)
            delayPath.startNewSubPath (delayArea.getX(), y);
        else
            delayPath.lineTo (delayArea.getX() + (float) x, y);
    }
    g.setColour (delayColour);
    g.strokePath (delayPath, juce::PathStrokeType (1.5f));
    return image;
}

juce::String writeRenderPlot (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                              const std::vector<float>& delayTimesMs, double sampleRate, const juce::File& file)
{
    return writeFileSafely (file, "the plot", [&] (const juce::File& temporary) -> juce::String
    {
        const auto image = drawRenderPlot (input, output, delayTimesMs, sampleRate);
        // A failed open or PNG encode gives the same message, which names the destination file
        // rather than the temporary one.
        juce::FileOutputStream stream (temporary);
        return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream)
                   ? juce::String() : "cannot write the plot " + file.getFullPathName();
    });
}
