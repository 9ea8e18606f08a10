// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundList.h"

#include "ModelDefaults.h"
#include "ModelIds.h"
#include "PluginBinaries.h"
#include "SpecialFolders.h"
#include "TreeReader.h"

#include <algorithm>

namespace
{
// Paths compared character by character after upper-casing, so that case does not decide
// where a folder lands in the list.
void sortByUpperCasePath (juce::Array<juce::File>& files)
{
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                      { return a.getFullPathName().toUpperCase().compare (b.getFullPathName().toUpperCase()) < 0; });
}

juce::Array<juce::File> sortedSubFolders (const juce::File& folder)
{
    // Hidden folders count too.
    auto folders = folder.findChildFiles (juce::File::findDirectories, false);
    sortByUpperCasePath (folders);
    return folders;
}

// The file name without its extension; a leading dot does not start an extension.
juce::String presetNameOf (const juce::File& file)
{
    const auto fileName = file.getFileName();
    const auto dot = fileName.lastIndexOfChar ('.');
    return dot > 0 ? fileName.substring (0, dot) : fileName;
}

// The PRESET tree of a preset file, or an invalid tree when the file does not hold one with
// the plugin's name, format and state.
juce::ValueTree readPresetFile (const juce::File& file)
{
    const auto preset = TreeReader::readFile (file, TreeReader::presetLimits()).tree;
    if (! preset.hasType (ModelIds::PRESET)
        || ! preset.hasProperty (ModelIds::pluginName)
        || ! preset.hasProperty (ModelIds::pluginFormat)
        || ! preset[ModelIds::pluginState].isBinaryData())
        return {};
    return preset;
}

// Children of a list node by index, re-reading the count each step: the selection writes in
// these loops make listeners cascade, and a listener may rescan and replace the children.
template <typename Function>
void forEachChild (const juce::ValueTree& listNode, Function&& function)
{
    const auto node = listNode; // kept even if the list's owner goes
    for (int i = 0; i < node.getNumChildren(); ++i)
        function (node.getChild (i));
}

juce::String nameOf (const juce::ValueTree& node) { return node[ModelIds::name].toString(); }

// A format whose scans keep every binary they find a plugin in loaded (PluginBinaries.h): a
// scan makes an instance and lets it go, which would unload the binary before the first track
// loads it again.
template <typename Format>
class KeepingBinaries : public Format
{
public:
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results, const juce::String& fileOrIdentifier) override
    {
        PluginBinaryHold hold (fileOrIdentifier);
        const auto before = results.size();
        Format::findAllTypesForFile (results, fileOrIdentifier);
        if (results.size() > before)
            hold.keepForGood();
    }
};
} // namespace

SoundList::PresetRoots SoundList::PresetRoots::defaults()
{
    return { SpecialFolders::companyFolder (SpecialFolders::commonApplicationData()).getChildFile ("Presets"),
             SpecialFolders::companyFolder (SpecialFolders::userDocuments()).getChildFile ("Presets") };
}

juce::File SoundList::knownPluginListFile() { return SpecialFolders::settingsFolder().getChildFile ("knownPluginList.xml"); }

SoundList::SoundList (juce::ValueTree soundListTree, juce::AudioDeviceManager& dm)
    : SoundList (soundListTree, dm, PresetRoots::defaults(), nullptr)
{
}

SoundList::SoundList (juce::ValueTree soundListTree,
                      juce::AudioDeviceManager& dm,
                      PresetRoots roots,
                      const juce::XmlElement* knownPlugins)
    : tree (soundListTree),
      formatList (tree.getChildWithName (ModelIds::FORMAT_LIST)),
      bankList (tree.getChildWithName (ModelIds::BANK_LIST)),
      rootTree (tree.getRoot()),
      deviceManager (dm)
{
    menuFromRemote.referTo (rootTree, ModelIds::menuFromRemote, nullptr);
    rootTree.addListener (this);

    formatManager.addFormat (new KeepingBinaries<juce::VSTPluginFormat>());
    formatManager.addFormat (new KeepingBinaries<juce::VST3PluginFormat>());

    loadKnownPlugins (knownPlugins);
    rebuildPluginLists();

    knownPluginList.addChangeListener (this);
    startTimer (1000);

    presetRoots.common = roots.common;
    if (! roots.user.isDirectory())
        roots.user.createDirectory();
    presetRoots.user = roots.user;

    scanPresets();
}

SoundList::~SoundList()
{
    stopTimer();
    knownPluginList.removeChangeListener (this);
    rootTree.removeListener (this);

    if (const auto xml = knownPluginList.createXml())
        xml->writeTo (knownPluginListFile()); // written atomically; failure ignored
}

void SoundList::loadKnownPlugins (const juce::XmlElement* knownPlugins)
{
    if (knownPlugins != nullptr)
    {
        knownPluginList.recreateFromXml (*knownPlugins);
        return;
    }

    const auto file = knownPluginListFile();
    if (file.existsAsFile())
    {
        if (const auto xml = juce::parseXML (file))
            knownPluginList.recreateFromXml (*xml);
    }
    else
    {
        file.create(); // creates missing parent folders; failure ignored
    }
}

juce::StringArray SoundList::knownNamesAndFormats() const
{
    juce::StringArray result;
    for (const auto& description : knownPluginList.getTypes()) // copied under the list's lock
        result.add (description.pluginFormatName + "\n" + description.name);
    result.sort (false);
    return result;
}

void SoundList::rebuildPluginLists()
{
    builtFrom = knownNamesAndFormats();

    forEachChild (formatList.tree, [] (const juce::ValueTree& format)
                  { format.getChildWithName (ModelIds::PLUGIN_LIST).removeAllChildren (nullptr); });

    for (auto* pluginFormat : formatManager.getFormats())
    {
        forEachChild (formatList.tree, [&] (const juce::ValueTree& format)
        {
            if (nameOf (format) == pluginFormat->getName())
            {
                knownPluginList.sort (juce::KnownPluginList::sortAlphabetically, true);
                auto pluginListNode = format.getChildWithName (ModelIds::PLUGIN_LIST);
                // A track plays its plugin from notes alone, so only instruments are offered (a VST
                // flags itself a synth, a VST3 names "Instrument" among its categories); the known
                // list keeps the effects, which a project's track may still host.
                for (const auto& description : knownPluginList.getTypesForFormat (*pluginFormat))
                    if (description.isInstrument)
                        pluginListNode.appendChild (ModelDefaults::createPlugin (description.name, description.pluginFormatName), nullptr);
            }

            if (nameOf (format) == "VST3")
                writeSelect (format, true);
        });
    }
}

void SoundList::scanPresets()
{
    auto bankListNode = bankList.tree;
    bankListNode.removeAllChildren (nullptr);

    const auto known = knownPluginList.getTypes(); // copied under the list's lock

    for (const auto& presetRoot : { presetRoots.common, presetRoots.user })
    {
        for (const auto& bankFolder : sortedSubFolders (presetRoot))
        {
            auto bank = ModelDefaults::createBank (bankFolder.getFileName());
            bankListNode.appendChild (bank, nullptr);
            auto categoryListNode = bank.getChildWithName (ModelIds::CATEGORY_LIST);

            for (const auto& categoryFolder : sortedSubFolders (bankFolder))
            {
                auto category = ModelDefaults::createCategory (categoryFolder.getFileName());
                categoryListNode.appendChild (category, nullptr);
                auto presetListNode = category.getChildWithName (ModelIds::PRESET_LIST);

                auto files = categoryFolder.findChildFiles (juce::File::findFiles, true, "*.tlnpreset");
                sortByUpperCasePath (files);

                for (const auto& file : files)
                {
                    const auto preset = readPresetFile (file);
                    if (! preset.isValid())
                        continue;

                    const auto pluginName = preset[ModelIds::pluginName].toString();
                    const auto pluginFormat = preset[ModelIds::pluginFormat].toString();
                    if (findDescription (known, pluginName, pluginFormat) == nullptr)
                        continue;

                    presetListNode.appendChild (ModelDefaults::createPreset (presetNameOf (file),
                                                                             categoryFolder.getFileName(),
                                                                             bankFolder.getFileName(),
                                                                             pluginName,
                                                                             pluginFormat,
                                                                             *preset[ModelIds::pluginState].getBinaryData()),
                                                nullptr);
                }
            }
        }
    }
}

// The selection loops walk the tree rather than the wrappers: each write cascades through
// the lists' listeners, and any listener may rescan, which destroys the wrappers.
void SoundList::selectPlugin (const juce::String& pluginName, const juce::String& pluginFormat)
{
    forEachChild (bankList.tree, [] (const juce::ValueTree& bank) { writeSelect (bank, false); });

    forEachChild (formatList.tree, [&] (const juce::ValueTree& format)
    {
        if (nameOf (format) != pluginFormat)
            return;
        writeSelect (format, true);
        forEachChild (format.getChildWithName (ModelIds::PLUGIN_LIST), [&] (const juce::ValueTree& plugin)
        {
            if (nameOf (plugin) == pluginName)
                writeSelect (plugin, true);
        });
    });
}

void SoundList::selectPreset (const juce::String& presetName, const juce::String& presetCategory, const juce::String& presetBank)
{
    forEachChild (bankList.tree, [&] (const juce::ValueTree& bank)
    {
        if (nameOf (bank) != presetBank)
            return;
        writeSelect (bank, true);
        forEachChild (bank.getChildWithName (ModelIds::CATEGORY_LIST), [&] (const juce::ValueTree& category)
        {
            if (nameOf (category) != presetCategory)
                return;
            writeSelect (category, true);
            forEachChild (category.getChildWithName (ModelIds::PRESET_LIST), [&] (const juce::ValueTree& preset)
            {
                if (nameOf (preset) == presetName)
                    writeSelect (preset, true);
            });
        });
    });
}

const juce::PluginDescription* SoundList::findDescription (const juce::Array<juce::PluginDescription>& types,
                                                           const juce::String& pluginName,
                                                           const juce::String& pluginFormat) const
{
    for (const auto& description : types)
        if (description.name == pluginName && description.pluginFormatName == pluginFormat)
            return &description;
    return nullptr;
}

bool SoundList::hasPlugin (const juce::String& pluginName, const juce::String& pluginFormat) const
{
    const auto types = knownPluginList.getTypes(); // copied under the list's lock
    return findDescription (types, pluginName, pluginFormat) != nullptr;
}

std::unique_ptr<juce::AudioPluginInstance> SoundList::createPluginInstance (const juce::String& pluginName,
                                                                           const juce::String& pluginFormat)
{
    const auto types = knownPluginList.getTypes(); // copied under the list's lock
    const auto* description = findDescription (types, pluginName, pluginFormat);
    if (description == nullptr)
        return {};

    // With no device open the set-up holds zeros, which plugins cannot be prepared with.
    const auto setup = deviceManager.getAudioDeviceSetup();
    const auto sampleRate = setup.sampleRate > 0.0 ? setup.sampleRate : 44100.0;
    const auto blockSize = setup.bufferSize > 0 ? setup.bufferSize : 512;

    // The format manager's own look-up of a description's format is private: the same test.
    juce::AudioPluginFormat* format = nullptr;
    for (auto* candidate : formatManager.getFormats())
    {
        if (candidate->getName() == description->pluginFormatName && candidate->fileMightContainThisPluginType (description->fileOrIdentifier))
        {
            format = candidate;
            break;
        }
    }
    if (format == nullptr)
        return {};

    PluginBinaryHold hold (description->fileOrIdentifier);
    juce::String error;
    auto instance = format->createInstanceFromDescription (*description, sampleRate, blockSize, error);
    if (instance != nullptr)
        hold.keepForGood();
    return instance;
}

void SoundList::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node != rootTree || property != ModelIds::menuFromRemote)
        return;

    menuFromRemote.forceUpdateOfCachedValue();
    const auto* shown = findPage (menuFromRemote.get());
    if (shown == nullptr || ! shown->startsWithNoPresetChosen)
        return;

    forEachChild (bankList.tree, [] (const juce::ValueTree& bank) {
        forEachChild (bank.getChildWithName (ModelIds::CATEGORY_LIST), [] (const juce::ValueTree& category) {
            forEachChild (category.getChildWithName (ModelIds::PRESET_LIST), [] (const juce::ValueTree& preset)
                          { writeSelect (preset, false); });
        });
    });
}

void SoundList::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &knownPluginList)
        rebuild = true;
}

void SoundList::timerCallback()
{
    // Only the names and formats of the known plugins make the lists; a change message that
    // leaves them as they were (the list's own loading and sorting) would wipe the selections.
    if (rebuild && knownNamesAndFormats() != builtFrom)
    {
        rebuildPluginLists();
        scanPresets();
    }
    rebuild = false;
}
