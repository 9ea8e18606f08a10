// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ChoreTimer.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <vector>

class AudioPropertyWrapperBase;

// Copies the values that the audio thread has set into the tree, for every live
// AudioPropertyWrapper. One registry for the process, because a wrapper is made deep inside
// the model without a handle on its project; each project's ChoreTimer runs flushNow() as its
// first chore (a second project flushing the same wrappers writes nothing new).
// Wrappers may be created or destroyed while a flush is running (a listener that hears a
// flushed write may delete any wrapper, the one being flushed included).
class AudioPropertyWrapperFlusher
{
public:
    // Flushes every dirty wrapper at once. Message thread.
    static void flushNow();

    // The flush as a project's chore, running every tick from construction.
    class Chore : private ChoreTimer::Chore
    {
    public:
        explicit Chore (ChoreTimer& timer) : ChoreTimer::Chore (timer, flushNow) { start(); }
    };

private:
    friend class AudioPropertyWrapperBase;
    template <typename>
    friend class AudioPropertyWrapper;

    AudioPropertyWrapperFlusher() = default;

    static AudioPropertyWrapperFlusher& getInstance();

    void add (AudioPropertyWrapperBase& wrapper);
    void remove (AudioPropertyWrapperBase& wrapper);
    void flush();

    // The write that a wrapper is making into its own tree comes back to it as a property
    // change; it must not overwrite a newer value that another thread set meanwhile.
    bool isEchoOfOwnWrite (const AudioPropertyWrapperBase& wrapper, const juce::var& treeValue) const;

    struct OwnWrite
    {
        OwnWrite (const AudioPropertyWrapperBase& writer, const juce::var& written);
        ~OwnWrite();

        const AudioPropertyWrapperBase* previousWriter;
        const juce::var* previousValue;
    };

    std::vector<AudioPropertyWrapperBase*> wrappers; // null slots while a flush runs
    int flushDepth = 0;
    bool hasEmptySlots = false;
    const AudioPropertyWrapperBase* currentWriter = nullptr;
    const juce::var* currentValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE (AudioPropertyWrapperFlusher)
};

// What the flusher knows of a wrapper.
class AudioPropertyWrapperBase
{
public:
    virtual ~AudioPropertyWrapperBase() = default;

    // Called by the flusher on the message thread: writes a value that was set but not yet
    // copied into the tree.
    virtual void flushToTree() = 0;

protected:
    AudioPropertyWrapperBase() = default;

private:
    friend class AudioPropertyWrapperFlusher;
    std::size_t slot = 0;
};

// A tree property that any thread (the audio thread in practice) may set. The value reaches
// the tree at the project's next chore tick (10 ms) on the message thread, without undo and without notifying the owner;
// the last value set before the flush wins. Changes that others make to the property reach
// the value at once, so get() always answers without touching the tree.
// Construction, destruction and refresh() belong to the message thread; set() and get() are
// lock-free and allocation-free.
template <typename T>
class AudioPropertyWrapper : public juce::ValueTree::Listener,
                             public AudioPropertyWrapperBase
{
    static_assert (std::is_same_v<T, bool> || std::is_same_v<T, double>, "AudioPropertyWrapper mirrors bool or double");
    static_assert (std::atomic<T>::is_always_lock_free, "the audio thread must never block on this value");

public:
    AudioPropertyWrapper (const juce::ValueTree& tree, const juce::Identifier& property, juce::ValueTree::Listener* owner);
    ~AudioPropertyWrapper() override;

    void set (T newValue) noexcept
    {
        value.exchange (newValue);
        dirty.exchange (true);
    }

    T get() const noexcept { return value.load(); }

    // Re-reads the tree; owners listening to the same node call this first in their callback,
    // because the framework does not fix the order in which a node's listeners are called.
    // Returns the value read, which is the one written: the audio thread may set the mirror
    // again at any moment, so an owner acts on this rather than on a later get().
    T refresh();

    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& changedProperty) override;
    void flushToTree() override;

private:
    static T fromVar (const juce::var& v) { return static_cast<T> (v); }

    juce::ValueTree tree;
    juce::Identifier property;
    juce::ValueTree::Listener* owner;
    std::atomic<T> value { T() };
    std::atomic<bool> dirty { false };

    JUCE_DECLARE_NON_COPYABLE (AudioPropertyWrapper)
};

extern template class AudioPropertyWrapper<bool>;
extern template class AudioPropertyWrapper<double>;
