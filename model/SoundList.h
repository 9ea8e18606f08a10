// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundBrowserLists.h"
#include "model/Pages.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The sound library of one project: the known plugins (kept in "knownPluginList.xml"),
// the VST and VST3 formats, the plugin and preset lists of the SOUND_LIST subtree, and
// plugin instances by name and format. Message thread only.
class SoundList : public juce::ValueTree::Listener,
                  public juce::ChangeListener,
                  public juce::Timer
{
public:
    // The two folders holding bank/category/preset folders.
    struct PresetRoots
    {
        juce::File common; // shared by all users; not created when missing
        juce::File user;   // the user's own; created when missing

        // "Brenwick/Trelin/Presets" below the common application data and the documents folder.
        static PresetRoots defaults();
    };

    SoundList (juce::ValueTree soundListTree, juce::AudioDeviceManager& deviceManager);

    // knownPlugins, when given, is the list the previous project's library held; it is used
    // instead of the file so that a failed write of the file loses no plugin.
    SoundList (juce::ValueTree soundListTree,
               juce::AudioDeviceManager& deviceManager,
               PresetRoots presetRoots,
               const juce::XmlElement* knownPlugins = nullptr);

    ~SoundList() override;

    void scanPresets();
    void rebuildPluginLists();
    void selectPlugin (const juce::String& pluginName, const juce::String& pluginFormat);
    void selectPreset (const juce::String& presetName, const juce::String& presetCategory, const juce::String& presetBank);
    bool hasPlugin (const juce::String& pluginName, const juce::String& pluginFormat) const;
    std::unique_ptr<juce::AudioPluginInstance> createPluginInstance (const juce::String& pluginName,
                                                                     const juce::String& pluginFormat);

    juce::KnownPluginList& getKnownPluginList() { return knownPluginList; }
    const juce::KnownPluginList& getKnownPluginList() const { return knownPluginList; }
    juce::AudioPluginFormatManager& getFormatManager() { return formatManager; }

    const PresetRoots& getPresetRoots() const { return presetRoots; }
    FormatList& getFormatList() { return formatList; }
    BankList& getBankList() { return bankList; }

    // "knownPluginList.xml" in the settings folder.
    static juce::File knownPluginListFile();

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

private:
    void loadKnownPlugins (const juce::XmlElement* knownPlugins);
    juce::StringArray knownNamesAndFormats() const;
    const juce::PluginDescription* findDescription (const juce::Array<juce::PluginDescription>& types,
                                                     const juce::String& pluginName,
                                                     const juce::String& pluginFormat) const;

    juce::ValueTree tree;
    FormatList formatList;
    BankList bankList;
    juce::ValueTree rootTree;
    juce::CachedValue<Page> menuFromRemote;
    juce::AudioDeviceManager& deviceManager;
    juce::AudioPluginFormatManager formatManager;
    juce::KnownPluginList knownPluginList;
    PresetRoots presetRoots;
    bool rebuild = false;
    // The known plugins' names and formats, sorted, that the plugin and preset lists were last
    // built from: the list announces loading and sorting as changes, which change nothing here.
    juce::StringArray builtFrom;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundList)
};
