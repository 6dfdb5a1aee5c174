#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Lets widget tests put JUCE's real mouse source over a component, press and release it,
    without a display.

    Hover and pressed looks read the component's own isMouseOver() and isMouseButtonDown(),
    which JUCE answers from its mouse sources: the component under the pointer, the held
    buttons and the system pointer position. A stand-in window feeds the first two; the
    pointer itself cannot be moved headless, so the stage moves its window under the
    pointer instead, wherever that is (off screen without a display).
*/
namespace pointerStage
{
   #if defined (__clang__)
    #pragma clang diagnostic push
    #pragma clang diagnostic ignored "-Winconsistent-missing-override"
   #endif

    /** A window that exists only for JUCE's bookkeeping: it remembers its bounds and
        ignores everything else. */
    class StubPeer : public juce::ComponentPeer
    {
    public:
        StubPeer (juce::Component& owner, int flags) : juce::ComponentPeer (owner, flags) {}

        using juce::ComponentPeer::localToGlobal;
        using juce::ComponentPeer::globalToLocal;

        void* getNativeHandle() const override                                     { return nullptr; }
        void setVisible (bool) override                                             {}
        void setTitle (const juce::String&) override                                {}
        void setBounds (const juce::Rectangle<int>& newBounds, bool) override       { bounds = newBounds; }
        juce::Rectangle<int> getBounds() const override                             { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override            { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override            { return p - bounds.getPosition().toFloat(); }
        void setMinimised (bool) override                                           {}
        bool isMinimised() const override                                           { return false; }
        void setFullScreen (bool) override                                          {}
        bool isFullScreen() const override                                          { return false; }
        void setIcon (const juce::Image&) override                                  {}
        bool contains (juce::Point<int> p, bool) const override                     { return bounds.withZeroOrigin().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override                   { return OptionalBorderSize { juce::BorderSize<int>() }; }
        juce::BorderSize<int> getFrameSize() const override                         { return {}; }
        bool setAlwaysOnTop (bool) override                                         { return false; }
        void toFront (bool) override                                                {}
        void toBehind (juce::ComponentPeer*) override                               {}
        bool isFocused() const override                                             { return false; }
        void grabFocus() override                                                   {}
        void repaint (const juce::Rectangle<int>&) override                         {}
        void performAnyPendingRepaintsNow() override                                {}
        void setAlpha (float) override                                              {}
        juce::StringArray getAvailableRenderingEngines() override                   { return {}; }

        // Abstract in some JUCE versions and absent or concrete in others, hence no override.
        bool isShowing() const                                                      { return true; }
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&)           {}

    private:
        juce::Rectangle<int> bounds;
    };

   #if defined (__clang__)
    #pragma clang diagnostic pop
   #endif

    /** A desktop window holding one widget with a margin around it, so that the pointer
        can also rest outside the widget. Widget coordinates are used throughout. */
    class Stage : public juce::Component
    {
    public:
        explicit Stage (juce::Component& widgetToHold) : widget (widgetToHold)
        {
            setSize (widget.getWidth() + 2 * margin, widget.getHeight() + 2 * margin);
            addAndMakeVisible (widget);
            widget.setTopLeftPosition (margin, margin);
            setVisible (true);
            addToDesktop (0);
        }

        ~Stage() override
        {
            // The mouse source outlives the test: leave it with no button held and over
            // nothing of this test.
            release();
            movePointerTo ({ -margin / 2, -margin / 2 });
            send ({});
            removeFromDesktop();
        }

        /** The pointer rests over the given point without a button held. */
        void hover (juce::Point<int> point)
        {
            movePointerTo (point);
            send ({});
        }

        /** The pointer comes to the given point and the left button goes down there. */
        void press (juce::Point<int> point)
        {
            hover (point);
            send (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        }

        /** The left button comes up where the pointer is. */
        void release()
        {
            send ({});
        }

        /** Moves the window so that the system pointer lies over the given point, without
            JUCE hearing of it: a held button stays held by the widget, as in a drag that
            has left it. */
        void movePointerTo (juce::Point<int> point)
        {
            setTopLeftPosition (pointerOnScreen() - point - juce::Point<int> (margin, margin));
        }

        juce::ComponentPeer* createNewPeer (int styleFlags, void*) override
        {
            return new StubPeer (*this, styleFlags);
        }

        static constexpr int margin = 20;

    private:
        static juce::Point<int> pointerOnScreen()
        {
            return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
        }

        void send (juce::ModifierKeys buttons)
        {
            if (auto* peer = getPeer())
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                        (pointerOnScreen() - getScreenPosition()).toFloat(),
                                        buttons,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());
        }

        juce::Component& widget;
    };
}
