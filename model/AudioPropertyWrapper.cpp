// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioPropertyWrapper.h"

AudioPropertyWrapperFlusher& AudioPropertyWrapperFlusher::getInstance()
{
    static AudioPropertyWrapperFlusher instance;
    return instance;
}

void AudioPropertyWrapperFlusher::flushNow()
{
    JUCE_ASSERT_MESSAGE_THREAD
    getInstance().flush();
}

void AudioPropertyWrapperFlusher::add (AudioPropertyWrapperBase& wrapper)
{
    JUCE_ASSERT_MESSAGE_THREAD
    wrapper.slot = wrappers.size();
    wrappers.push_back (&wrapper);
}

void AudioPropertyWrapperFlusher::remove (AudioPropertyWrapperBase& wrapper)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (wrapper.slot < wrappers.size() && wrappers[wrapper.slot] == &wrapper);

    if (flushDepth > 0)
    {
        // A flush is walking the slots: leave a gap and close it when the flush ends.
        wrappers[wrapper.slot] = nullptr;
        hasEmptySlots = true;
        return;
    }

    auto* last = wrappers.back();
    wrappers[wrapper.slot] = last;
    last->slot = wrapper.slot;
    wrappers.pop_back();
}

void AudioPropertyWrapperFlusher::flush()
{
    ++flushDepth;

    // By index, and re-reading the size: callbacks may append wrappers (the vector may
    // reallocate) or empty slots.
    for (std::size_t i = 0; i < wrappers.size(); ++i)
        if (auto* wrapper = wrappers[i])
            wrapper->flushToTree();

    if (--flushDepth > 0 || ! hasEmptySlots)
        return;

    hasEmptySlots = false;
    std::size_t kept = 0;

    for (auto* wrapper : wrappers)
    {
        if (wrapper != nullptr)
        {
            wrapper->slot = kept;
            wrappers[kept++] = wrapper;
        }
    }

    wrappers.resize (kept);
}

bool AudioPropertyWrapperFlusher::isEchoOfOwnWrite (const AudioPropertyWrapperBase& wrapper, const juce::var& treeValue) const
{
    return currentWriter == &wrapper && currentValue != nullptr && *currentValue == treeValue;
}

AudioPropertyWrapperFlusher::OwnWrite::OwnWrite (const AudioPropertyWrapperBase& writer, const juce::var& written)
{
    auto& flusher = getInstance();
    previousWriter = flusher.currentWriter;
    previousValue = flusher.currentValue;
    flusher.currentWriter = &writer;
    flusher.currentValue = &written;
}

AudioPropertyWrapperFlusher::OwnWrite::~OwnWrite()
{
    // Touches only the flusher: the writer may have been destroyed by a listener meanwhile.
    auto& flusher = getInstance();
    flusher.currentWriter = previousWriter;
    flusher.currentValue = previousValue;
}

template <typename T>
AudioPropertyWrapper<T>::AudioPropertyWrapper (const juce::ValueTree& t, const juce::Identifier& p, juce::ValueTree::Listener* o)
    : tree (t), property (p), owner (o)
{
    JUCE_ASSERT_MESSAGE_THREAD
    value.exchange (fromVar (tree[property]));
    tree.addListener (this);
    AudioPropertyWrapperFlusher::getInstance().add (*this);
}

template <typename T>
AudioPropertyWrapper<T>::~AudioPropertyWrapper()
{
    JUCE_ASSERT_MESSAGE_THREAD
    AudioPropertyWrapperFlusher::getInstance().remove (*this);
    tree.removeListener (this);
}

template <typename T>
T AudioPropertyWrapper<T>::refresh()
{
    const T read = fromVar (tree[property]);
    value.exchange (read);
    return read;
}

template <typename T>
void AudioPropertyWrapper<T>::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& changedProperty)
{
    if (changedProperty != property || changedTree != tree)
        return;

    const auto& newValue = tree[property];

    if (AudioPropertyWrapperFlusher::getInstance().isEchoOfOwnWrite (*this, newValue))
        return;

    value.exchange (fromVar (newValue));
}

template <typename T>
void AudioPropertyWrapper<T>::flushToTree()
{
    if (! dirty.exchange (false))
        return;

    // The listeners called by the write may destroy this wrapper, so the write works on
    // copies and nothing of the wrapper is used once it has begun.
    auto target = tree;
    const auto id = property;
    auto* const excluded = owner;
    const juce::var written (value.load());
    const AudioPropertyWrapperFlusher::OwnWrite ownWrite (*this, written);

    target.setPropertyExcludingListener (excluded, id, written, nullptr);
}

template class AudioPropertyWrapper<bool>;
template class AudioPropertyWrapper<double>;
