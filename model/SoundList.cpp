// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundList.h"

#include "ModelDefaults.h"
#include "ModelIds.h"
#include "SpecialFolders.h"

namespace
{
// Paths compared character by character after upper-casing, so that case does not decide
// where a folder lands in the list.
void sortByUpperCasePath (juce::Array<juce::File>& files)
{
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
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

    formatManager.addFormat (new juce::VSTPluginFormat());
    formatManager.addFormat (new juce::VST3PluginFormat());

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

void SoundList::rebuildPluginLists()
{
    for (const auto& format : tree.getChildWithName (ModelIds::FORMAT_LIST))
        format.getChildWithName (ModelIds::PLUGIN_LIST).removeAllChildren (nullptr);

    for (auto* pluginFormat : formatManager.getFormats())
    {
        for (auto& format : formatList.getElements())
        {
            if (format->name.get() != pluginFormat->getName())
                continue;

            knownPluginList.sort (juce::KnownPluginList::sortAlphabetically, true);
            auto pluginListNode = format->tree.getChildWithName (ModelIds::PLUGIN_LIST);
            for (const auto& description : knownPluginList.getTypesForFormat (*pluginFormat))
                pluginListNode.appendChild (ModelDefaults::createPlugin (description.name, description.pluginFormatName), nullptr);
        }

        for (auto& format : formatList.getElements())
            if (format->name.get() == "VST3" && ! format->select.get())
                format->select = true;
    }
}

void SoundList::scanPresets()
{
    auto bankListNode = tree.getChildWithName (ModelIds::BANK_LIST);
    bankListNode.removeAllChildren (nullptr);

    const auto known = knownPluginList.getTypes(); // copied under the list's lock

    for (const auto& presetRoot : { presetRoots.common, presetRoots.user })
    {
        if (! presetRoot.isDirectory())
            continue;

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
                    juce::FileInputStream in (file);
                    if (! in.openedOk())
                        continue;

                    const auto preset = juce::ValueTree::readFromStream (in);
                    if (! preset.hasType (ModelIds::PRESET)
                        || ! preset.hasProperty (ModelIds::pluginName)
                        || ! preset.hasProperty (ModelIds::pluginFormat))
                        continue;

                    const auto pluginName = preset[ModelIds::pluginName].toString();
                    const auto pluginFormat = preset[ModelIds::pluginFormat].toString();
                    juce::MemoryBlock pluginState;
                    if (const auto* block = preset[ModelIds::pluginState].getBinaryData())
                        pluginState = *block;

                    if (findDescription (known, pluginName, pluginFormat) == nullptr)
                        continue;

                    presetListNode.appendChild (ModelDefaults::createPreset (presetNameOf (file),
                                                                             categoryFolder.getFileName(),
                                                                             bankFolder.getFileName(),
                                                                             pluginName,
                                                                             pluginFormat,
                                                                             pluginState),
                                                nullptr);
                }
            }
        }
    }
}

void SoundList::selectPlugin (const juce::String& pluginName, const juce::String& pluginFormat)
{
    for (auto& bank : bankList.getElements())
        bank->select = false;

    for (auto& format : formatList.getElements())
    {
        if (format->name.get() != pluginFormat)
            continue;
        format->select = true;
        for (auto& plugin : format->pluginList.getElements())
            if (plugin->name.get() == pluginName)
                plugin->select = true;
    }
}

void SoundList::selectPreset (const juce::String& presetName, const juce::String& presetCategory, const juce::String& presetBank)
{
    for (auto& bank : bankList.getElements())
    {
        if (bank->name.get() != presetBank)
            continue;
        bank->select = true;
        for (auto& category : bank->categoryList.getElements())
        {
            if (category->name.get() != presetCategory)
                continue;
            category->select = true;
            for (auto& preset : category->presetList.getElements())
                if (preset->name.get() == presetName)
                    preset->select = true;
        }
    }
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
    const auto types = knownPluginList.getTypes();
    return findDescription (types, pluginName, pluginFormat) != nullptr;
}

std::unique_ptr<juce::AudioPluginInstance> SoundList::createPluginInstance (const juce::String& pluginName,
                                                                           const juce::String& pluginFormat)
{
    const auto types = knownPluginList.getTypes();
    const auto* description = findDescription (types, pluginName, pluginFormat);
    if (description == nullptr)
        return {};

    // With no device open the set-up holds zeros, which plugins cannot be prepared with.
    const auto setup = deviceManager.getAudioDeviceSetup();
    const auto sampleRate = setup.sampleRate > 0.0 ? setup.sampleRate : 44100.0;
    const auto blockSize = setup.bufferSize > 0 ? setup.bufferSize : 512;

    const auto& formats = formatManager.getFormats();
    if (std::none_of (formats.begin(), formats.end(), [&] (auto* f) { return f->getName() == description->pluginFormatName; }))
        return {};

    juce::String error;
    return formatManager.createPluginInstance (*description, sampleRate, blockSize, error);
}

void SoundList::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node != rootTree || property != ModelIds::menuFromRemote)
        return;

    menuFromRemote.forceUpdateOfCachedValue();
    if (menuFromRemote.get() != 2)
        return;

    // The controller's sound page starts with no preset chosen.
    for (auto& bank : bankList.getElements())
        for (auto& category : bank->categoryList.getElements())
            for (auto& preset : category->presetList.getElements())
                preset->select = false;
}

void SoundList::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &knownPluginList)
        rebuild = true;
}

void SoundList::timerCallback()
{
    if (rebuild)
    {
        rebuildPluginLists();
        scanPresets();
    }
    rebuild = false;
}
