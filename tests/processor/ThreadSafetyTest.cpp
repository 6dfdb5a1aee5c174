#include "KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

// The audio thread processes without pause while the host's other threads move
// parameters, save and restore the session, and open, resize and close the
// editor with its timer running. Run under ThreadSanitizer, this is what proves
// that the two threads share nothing but atomics.
TEST (ThreadSafety, ProcessingWhileTheHostWorksOnOtherThreads)
{
    auto processor = std::make_unique<KorvaneAudioProcessor>();
    processor->prepareToPlay (48000.0, 256);

    std::atomic<bool> stopAudio { false };
    std::atomic<long> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        std::mt19937 random (1);
        std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
        while (! stopAudio.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, uniform (random));
            processor->processBlock (buffer, midi);
            ++blocks;
        }
    });

    int editorsOpened = 0;
    std::thread host ([&] {
        std::mt19937 random (2);
        auto* messageManager = juce::MessageManager::getInstance();
        const auto end = juce::Time::getMillisecondCounter() + 3000;

        while (juce::Time::getMillisecondCounter() < end)
        {
            // Automation arrives from whatever thread the host likes.
            for (auto* parameter : processor->getParameters())
                parameter->setValueNotifyingHost ((float) (random() % 101u) / 100.0f);

            messageManager->callFunctionOnMessageThread (
                [] (void* context) -> void* {
                    auto& p = *static_cast<KorvaneAudioProcessor*> (context);
                    juce::MemoryBlock state;
                    p.getStateInformation (state);
                    p.setStateInformation (state.getData(), (int) state.getSize());
                    return nullptr;
                },
                processor.get());

            // Open the editor, let its timer run for a while, resize it, close it.
            messageManager->callFunctionOnMessageThread (
                [] (void* context) -> void* {
                    static_cast<KorvaneAudioProcessor*> (context)->createEditorIfNeeded();
                    return nullptr;
                },
                processor.get());
            ++editorsOpened;
            juce::Thread::sleep (80);
            messageManager->callFunctionOnMessageThread (
                [] (void* context) -> void* {
                    auto& p = *static_cast<KorvaneAudioProcessor*> (context);
                    if (auto* editor = p.getActiveEditor())
                    {
                        editor->setSize (editor->getWidth() * 3 / 4, editor->getHeight() * 3 / 4);
                        // As a host's plug-in wrapper closes it: the processor hears first.
                        p.editorBeingDeleted (editor);
                        delete editor;
                    }
                    return nullptr;
                },
                processor.get());
        }
        messageManager->stopDispatchLoop();
    });

    // This thread is the host's message thread.
    juce::MessageManager::getInstance()->runDispatchLoop();
    host.join();
    stopAudio = true;
    audio.join();

    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (editorsOpened, 5);
    EXPECT_EQ (processor->getActiveEditor(), nullptr);
}
