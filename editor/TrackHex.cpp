// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackHex.h"

#include "FileChoosers.h"
#include "ProjectFiles.h"
#include "engine/GraphNodes.h"
#include "model/Constants.h"
#include "model/ModelIds.h"
#include "model/SpecialFolders.h"

TrackHex::TrackHex (juce::ValueTree t, juce::UndoManager& um) : track (std::move (t)), undoManager (um), menu (*this)
{
    arm.referTo (track, ModelIds::arm, &undoManager);
    presetName.referTo (track, ModelIds::presetName, nullptr);
    pluginName.referTo (track, ModelIds::pluginName, nullptr);
    pluginNode.referTo (track, ModelIds::pluginNode, nullptr);
    track.addListener (this);

    setColours (colourPalette::navy, colourPalette::navyLight, colourPalette::navyLight);
    setOnColours (colourPalette::blue, colourPalette::blueLight, colourPalette::blueLight);
    shouldUseOnColours (true);
    setToggleState (arm.get(), juce::dontSendNotification);
    followPluginNode();
    updateCaption();
    addAndMakeVisible (caption);
}

TrackHex::~TrackHex()
{
    track.removeListener (this);
    fileChooser.reset();
    chooserFolder.reset();
    pluginWindow.reset();
}

juce::File TrackHex::presetFolder()
{
    return SpecialFolders::companyFolder (SpecialFolders::userDocuments()).getChildFile ("Presets");
}

void TrackHex::resized()
{
    HexButton::resized();
    caption.setSize (getWidth(), getHeight() / 2);
    caption.setCentrePosition (getWidth() / 2, getHeight() / 2);
}

void TrackHex::updateCaption() { caption.setText (presetName.get().isNotEmpty() ? presetName.get() : pluginName.get()); }

void TrackHex::followPluginNode()
{
    // A window is made for every new plugin, the old one (and the editor it held) going with
    // it; a track whose plugin could not be made keeps none, so no window holds an editor of a
    // plugin the track has let go. The window asks for the plugin's editor only when it is
    // first shown.
    pluginWindow.reset();
    if (auto node = GraphNodes::nodeOf (pluginNode.get()))
        pluginWindow = std::make_unique<PluginWindow> (node);
}

juce::PopupMenu TrackHex::createMenu() const
{
    juce::PopupMenu m;
    m.addItem (showPluginEditorItem, "Show Plugin Editor", true, pluginWindow != nullptr && pluginWindow->isVisible());
    m.addItem (savePluginPresetItem, "Save Plugin Preset");
    m.addItem (deleteItem, "Delete");
    return m;
}

void TrackHex::clicked (const juce::ModifierKeys& mods)
{
    if (mods.isLeftButtonDown())
    {
        undoManager.beginNewTransaction();
        arm = ! arm.get();
        return;
    }
    if (! mods.isRightButtonDown())
        return;

    menu.show (createMenu(), [this] (int result) { menuItemChosen (result); });
}

void TrackHex::menuItemChosen (int result)
{
    undoManager.beginNewTransaction();
    switch (result)
    {
        case showPluginEditorItem:
            togglePluginWindow();
            break;
        case savePluginPresetItem:
            choosePresetFile();
            break;
        case deleteItem:
        {
            // Removing the TRACK deletes this cell: work on copies, touch nothing afterwards.
            auto node = track;
            auto& um = undoManager;
            for (auto clip : node.getChildWithName (ModelIds::CLIP_LIST))
                for (const auto* flag : { &ModelIds::launch, &ModelIds::launchFromRemote, &ModelIds::play })
                    clip.setProperty (*flag, false, nullptr);
            node.getParent().removeChild (node, &um);
            break;
        }
        default:
            break;
    }
}

void TrackHex::togglePluginWindow()
{
    if (pluginWindow == nullptr)
        return; // no plugin: nothing to show
    if (pluginWindow->isVisible())
        pluginWindow->setVisible (false);
    else if (! pluginWindow->show())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, noEditorTitle,
                                                "\"" + pluginName.get() + "\" has no editor to show.");
}

juce::File TrackHex::presetStartFolder() const
{
    // A folder of the name, unless the name makes none (or one that leads elsewhere).
    const auto folderNamed = [] (const juce::String& name, const juce::String& otherwise)
    {
        const auto legal = juce::File::createLegalFileName (name).trim();
        return legal.isEmpty() || legal.containsOnly (".") ? otherwise : legal;
    };
    const auto bank = track[ModelIds::presetBank].toString(), category = track[ModelIds::presetCategory].toString();
    const auto user = folderNamed (userBank, userBank);
    if (bank.isNotEmpty() && category.isNotEmpty())
        return presetFolder().getChildFile (folderNamed (bank, user)).getChildFile (folderNamed (category, user));
    return presetFolder().getChildFile (user).getChildFile (folderNamed (pluginName.get(), user));
}

void TrackHex::choosePresetFile()
{
    // A chooser still open goes first, and lets go of its folder.
    fileChooser.reset();
    chooserFolder.reset();

    // The library reads presets only from the category folders of its bank folders: the chooser
    // starts in one, so that a preset saved where it starts is in the library after a refresh.
    const auto folder = presetStartFolder();
    chooserFolder = std::make_unique<ChooserStartFolder> (folder);
    fileChooser = std::make_unique<juce::FileChooser> ("Save Preset", folder, "*" + ProjectFiles::presetExtension, true);
    // Without canSelectFiles the framework's own browser, where no native dialog stands in,
    // lists no files at all.
    FileChoosers::launch (*fileChooser, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe = juce::Component::SafePointer<TrackHex> (this)] (const juce::FileChooser& chooser)
                          {
                              if (safe == nullptr)
                                  return; // the track went meanwhile, and its cell let go of the folder
                              // A cancelled chooser gives no file.
                              const auto file = ProjectFiles::withExtension (chooser.getResult(), ProjectFiles::presetExtension);
                              if (file == juce::File() || ! file.existsAsFile())
                              {
                                  safe->savePresetAndLetGoOfFolder (file);
                                  return;
                              }
                              // A preset that exists (another sound, maybe) is replaced only once the user agrees.
                              FileChoosers::askToReplace (file, [safe, file] (bool replace)
                                                          {
                                                              if (safe != nullptr)
                                                                  safe->savePresetAndLetGoOfFolder (replace ? file : juce::File());
                                                          });
                          });
}

void TrackHex::savePresetAndLetGoOfFolder (const juce::File& file)
{
    if (file != juce::File())
        if (const auto result = writePluginPreset (file); result.failed())
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Save Preset",
                                                    ProjectFiles::saveFailedText (file, result.getErrorMessage()));
    chooserFolder.reset();
}

juce::Result TrackHex::writePluginPreset (const juce::File& file)
{
    // The preset scan reads only files of the preset type.
    return ProjectFiles::savePreset (track, ProjectFiles::withExtension (file, ProjectFiles::presetExtension));
}

void TrackHex::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != track)
        return;
    if (property == ModelIds::arm)
    {
        arm.forceUpdateOfCachedValue();
        setToggleState (arm.get(), juce::dontSendNotification);
    }
    else if (property == ModelIds::presetName || property == ModelIds::pluginName)
    {
        presetName.forceUpdateOfCachedValue();
        pluginName.forceUpdateOfCachedValue();
        updateCaption();
    }
    else if (property == ModelIds::pluginNode)
    {
        pluginNode.forceUpdateOfCachedValue();
        followPluginNode();
        resized();
    }
}
