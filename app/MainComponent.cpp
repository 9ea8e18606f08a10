// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainComponent.h"

#include "WindowFit.h"

#include "editor/ProjectFiles.h"
#include "editor/RepaintAfterClose.h"
#include "editor/RootEditor.h"
#include "engine/RootProcessor.h"
#include "engine/Track.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/ProjectCheck.h"
#include "model/SpecialFolders.h"
#include "surface/Remote.h"

namespace
{
juce::File settingsFolderCreated()
{
    auto folder = SpecialFolders::settingsFolder();
    if (! folder.isDirectory())
        folder.createDirectory(); // failure is ignored: the set-up is then simply not saved
    return folder;
}
} // namespace

juce::File MainComponent::deviceStateFile() { return SpecialFolders::settingsFolder().getChildFile ("deviceManagerState.xml"); }

MainComponent::MainComponent()
    : root (ModelDefaults::createRoot())
{
    soundList = std::make_unique<SoundList> (root.getChildWithName (ModelIds::SOUND_LIST), deviceManager);
    rootProcessor = std::make_unique<RootProcessor> (root, undoManager, deviceManager, *soundList);
    remote = std::make_unique<Remote> (root, undoManager, deviceManager, rootProcessor->getChores());

    const auto savedState = juce::parseXML (settingsFolderCreated().getChildFile ("deviceManagerState.xml"));
    // The JACK server gives a new client two seconds to answer its first messages, whatever its
    // client timeout, and refuses one that was kept from running longer (on a machine loaded
    // well past its cores); the refused client may be the one that lists the devices. So the
    // devices are looked for and asked for again while none opened.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        if (attempt > 0)
            for (auto* type : deviceManager.getAvailableDeviceTypes())
                type->scanForDevices();
        // The framework ignores a saved state whose root element is not DEVICESETUP and opens
        // the default device instead.
        deviceManager.initialise (0, 2, savedState.get(), true, {}, nullptr);
        // A saved state naming no usable device can leave no device open without reporting an
        // error; such a state is as good as none.
        if (savedState != nullptr && deviceManager.getCurrentAudioDevice() == nullptr)
            deviceManager.initialise (0, 2, nullptr, true, {}, nullptr);
        if (deviceManager.getCurrentAudioDevice() != nullptr)
            break;
    }
    deviceManager.addChangeListener (this);

    LookAndFeel::installAsDefault (&lookAndFeel);

    rootEditor = std::make_unique<RootEditor> (root, undoManager, deviceManager, *soundList, *this, rootProcessor->getChores());
    addAndMakeVisible (*rootEditor);
    unsavedChanges.watch (root);

    // The first window fits the screen's work area, with room for the window manager's title bar.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto size = WindowFit::contentSizeWithin (display != nullptr ? display->userArea : juce::Rectangle<int>(),
                                                   WindowFit::assumedFrame());
    setSize (size.x, size.y);
}

MainComponent::~MainComponent()
{
    takeEnding.stopTimer();
    deviceManager.removeChangeListener (this);
    // The look-and-feel must not be the default while it is destroyed.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        LookAndFeel::installAsDefault (nullptr);
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void MainComponent::resized()
{
    if (rootEditor == nullptr)
        return;

    rootEditor->setBounds (0, 0, (int) editorWidth, editorHeight);
    rootEditor->setTransform (WindowFit::editorTransform (getWidth(), getHeight()));
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &deviceManager)
        return;

    const auto state = deviceManager.createStateXml();
    if (state == nullptr)
        return;

    // The framework keeps the channels its JACK device found connected the moment it opened. On
    // a loaded machine the server has not applied the connections by then and the device
    // reports none; it corrects itself when they apply (another change message), but the state
    // it keeps does not, and the next start would open no channel. So an open device's channels
    // are written as they are now, and nothing while it reports none: it opens only for some.
    if (auto* device = deviceManager.getCurrentAudioDevice(); device != nullptr && device->isOpen())
    {
        const auto setup = deviceManager.getAudioDeviceSetup();
        if (setup.inputChannels.isZero() && setup.outputChannels.isZero())
            return;
        for (const auto& [attribute, channels] : { std::pair ("audioDeviceInChans", setup.inputChannels),
                                                   std::pair ("audioDeviceOutChans", setup.outputChannels) })
            if (state->hasAttribute (attribute))
                state->setAttribute (attribute, channels.toString (2));
    }
    state->writeTo (settingsFolderCreated().getChildFile ("deviceManagerState.xml")); // written atomically; failure ignored
}

juce::String MainComponent::missingPluginsText (const juce::StringArray& lines)
{
    juce::String text ("Some plugins could not be located");
    for (const auto& line : lines)
        text << "\n" << line.substring (0, 100);
    return text;
}

juce::String MainComponent::incompleteProjectText()
{
    return "This file does not hold a complete project";
}

void MainComponent::launchRefusalDialog (const juce::String& text)
{
    auto label = std::make_unique<juce::Label>();
    label->setSize (600, 300);
    label->setJustificationType (juce::Justification::centred);
    label->setText (text, juce::dontSendNotification);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = {};
    options.dialogBackgroundColour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;
    options.componentToCentreAround = nullptr;
    options.content.setOwned (label.release());
    RepaintAfterClose::whenClosed (options.launchAsync(), *this);
}

void MainComponent::showMessage (const juce::String& text)
{
    if (showRefusal)
        showRefusal (text);
    else
        launchRefusalDialog (text);
}

void MainComponent::switchProjectLater (juce::ValueTree newRoot, const juce::File& file)
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainComponent> (this), newRoot, file]
                                     {
                                         if (safe != nullptr)
                                             safe->loadProject (newRoot, file);
                                     });
}

void MainComponent::projectSaved (const juce::File& file)
{
    projectFile = file;
    unsavedChanges.markSaved();
    if (rootProcessor != nullptr)
        for (int i = 0; i < rootProcessor->getTrackList().getNumTracks(); ++i)
            if (auto* track = rootProcessor->getTrackList().getTrack (i))
                track->markPluginStateSaved();
}

bool MainComponent::hasUnsavedChanges() const
{
    if (unsavedChanges.hasChanges())
        return true;
    if (rootProcessor != nullptr)
        for (int i = 0; i < rootProcessor->getTrackList().getNumTracks(); ++i)
            if (auto* track = rootProcessor->getTrackList().getTrack (i); track != nullptr && track->hasPluginStateChanged())
                return true;
    return false;
}

bool MainComponent::isTakeInProgress() const
{
    if (rootProcessor == nullptr)
        return false;
    if ((bool) root.getChildWithName (ModelIds::PLAYHEAD)[ModelIds::record])
        return true;
    auto& tracks = rootProcessor->getTrackList();
    for (int i = 0; i < tracks.getNumTracks(); ++i)
        if (auto* track = tracks.getTrack (i))
            if (track->getRecorder().isBusy() || track->getRecorder().hasRecordedClip())
                return true;
    return false;
}

bool MainComponent::isAudioRunning()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr && device->isPlaying();
}

void MainComponent::whenChangesAreSaved (std::function<void()> proceed)
{
    if (takeEnding.isTimerRunning())
        return;

    if (isTakeInProgress())
    {
        // Only an audio block ends a take. With no device running none will: the take (which
        // captures only in blocks too) is let go with the record switch, and the rest is asked.
        root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::record, false, nullptr);
        if (isAudioRunning())
        {
            const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) takeEndingTimeoutMs;
            takeEnding.check = [this, proceed = std::move (proceed), giveUpAt]
            {
                if (isTakeInProgress() && isAudioRunning() && juce::Time::getMillisecondCounter() < giveUpAt)
                    return;
                takeEnding.stopTimer();
                // The take has joined the project (or can no longer end): asked about with the rest.
                auto then = proceed;
                if (rootEditor != nullptr)
                    rootEditor->getToolbar().whenChangesAreSaved (std::move (then));
                else
                    then();
            };
            takeEnding.startTimer (10);
            return;
        }
    }

    if (rootEditor != nullptr)
        rootEditor->getToolbar().whenChangesAreSaved (std::move (proceed));
    else
        proceed();
}

std::unique_ptr<FileDialogs> MainComponent::createFileDialogs()
{
    if (makeFileDialogs)
        return makeFileDialogs();
    return std::make_unique<NativeFileDialogs>();
}

void MainComponent::loadProject (juce::ValueTree newRoot, const juce::File& file)
{
    // A project from a file is refused naming the file, as every other refusal of Open does.
    const auto refuse = [this, &file] (const juce::String& text)
    { showMessage (file == juce::File() ? text : ProjectFiles::openFailedText (file, text)); };

    if (! ProjectCheck::isCompleteRoot (newRoot))
    {
        refuse (incompleteProjectText());
        return;
    }

    juce::StringArray missing;
    {
        // getTypes copies the descriptions under the list's lock.
        const auto known = soundList->getKnownPluginList().getTypes();
        for (const auto& track : newRoot.getChildWithName (ModelIds::TRACK_LIST))
        {
            const auto name = track[ModelIds::pluginName].toString();
            const auto format = track[ModelIds::pluginFormat].toString();
            const auto found = std::any_of (known.begin(), known.end(), [&] (const juce::PluginDescription& d)
                                            { return d.name == name && d.pluginFormatName == format; });
            if (! found)
                missing.add (name + "." + format);
        }
    }

    if (! missing.isEmpty())
    {
        refuse (missingPluginsText (missing));
        return;
    }

    // The next library takes the known plugins from memory, so a failed write of the file
    // cannot make the accepted project's plugins unknown.
    const auto knownPlugins = soundList->getKnownPluginList().createXml();
    const auto presetRoots = soundList->getPresetRoots();

    removeChildComponent (rootEditor.get());
    rootEditor.reset();
    rootProcessor.reset();
    soundList.reset();

    // Before any engine object reads it.
    ProjectCheck::bringIntoRange (newRoot);

    root = newRoot;
    for (int i = root.getNumChildren(); --i >= 0;)
        if (root.getChild (i).hasType (ModelIds::SOUND_LIST))
            root.removeChild (i, nullptr);
    root.appendChild (ModelDefaults::createSoundList(), nullptr);

    soundList = std::make_unique<SoundList> (root.getChildWithName (ModelIds::SOUND_LIST), deviceManager, presetRoots, knownPlugins.get());
    rootProcessor = std::make_unique<RootProcessor> (root, undoManager, deviceManager, *soundList);
    rootEditor = std::make_unique<RootEditor> (root, undoManager, deviceManager, *soundList, *this, rootProcessor->getChores());
    auto newRemote = std::make_unique<Remote> (root, undoManager, deviceManager, rootProcessor->getChores());
    std::swap (remote, newRemote);
    newRemote.reset();

    unsavedChanges.watch (root);
    // Undo would otherwise edit the discarded tree and keep its plugins alive.
    undoManager.clearUndoHistory();
    // Nothing to save yet: the project is what its file holds (a new one has none).
    projectSaved (file);

    addAndMakeVisible (*rootEditor);
    resized();
}
