#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vobrak::gui
{
    /** Binds a control to its parameter and names the control as the host names the
        parameter, so that a screen reader says "LFO Speed" where the picture's caption
        says SPEED, and the musician hears the same name in the editor and in the host's
        automation lanes. The value a screen reader reads is the parameter's own text,
        which the attachment gives the control.
    */
    template <typename Attachment, typename Control>
    std::unique_ptr<Attachment> bindToParameter (juce::AudioProcessorValueTreeState& tree,
                                                 const char* parameterId, Control& control)
    {
        auto* parameter = tree.getParameter (parameterId);
        jassert (parameter != nullptr);

        control.setTitle (parameter->getName (1024));
        return std::make_unique<Attachment> (tree, parameterId, control);
    }
}
