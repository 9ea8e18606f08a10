// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectFiles.h"

#include "engine/GraphNodes.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/ProjectCheck.h"

namespace ProjectFiles
{
namespace
{
// The track's pluginNode property is looked up as a graph node; a track without one gives null.
juce::AudioProcessor* hostedPlugin (const juce::ValueTree& track)
{
    if (auto node = GraphNodes::nodeOf (track[ModelIds::pluginNode]))
        return node->getProcessor();
    return nullptr;
}

juce::MemoryBlock stateOf (juce::AudioProcessor& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

// A file's stream that takes no more than a file of its kind may hold: past that it writes
// nothing more and says so, so that a save too large to be opened again fails before it
// fills the disk.
class BoundedOutput : public juce::OutputStream
{
public:
    // Bytes are counted before the check. The chunk that first passes the limit is not handed on,
    // and exceeded stays true from then on. With a limit of 100 and 90 written, a 20-byte write
    // brings the count to 110 and writes nothing. A file of exactly 100 bytes passes.
    BoundedOutput (juce::OutputStream& o, juce::int64 l) : out (o), limit (l) {}

    bool exceeded() const noexcept { return written > limit; }

    void flush() override { out.flush(); }
    // The stream only appends, so it cannot seek.
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return written; }

    bool write (const void* data, size_t numBytes) override
    {
        written += (juce::int64) numBytes;
        return ! exceeded() && out.write (data, numBytes);
    }

private:
    juce::OutputStream& out;
    const juce::int64 limit;
    juce::int64 written = 0;
};

// Only properties already present are reset, so a file without them gains none. menuFromRemote is
// the exception and is always written.
void releaseControllerState (juce::ValueTree root)
{
    root.setProperty (ModelIds::menuFromRemote, 0, nullptr);

    const auto remote = root.getChildWithName (ModelIds::REMOTE);
    for (const auto* list : { &ModelIds::PAD_LIST, &ModelIds::BUTTON_LIST })
        for (auto control : remote.getChildWithName (*list))
            if (control.hasProperty (ModelIds::down))
                control.setProperty (ModelIds::down, false, nullptr);
    for (auto knob : remote.getChildWithName (ModelIds::KNOB_LIST))
        if (knob.hasProperty (ModelIds::value))
            knob.setProperty (ModelIds::value, 0, nullptr);
    if (auto slider = remote.getChildWithName (ModelIds::SLIDER); slider.hasProperty (ModelIds::position))
        slider.setProperty (ModelIds::position, 0, nullptr);
}
} // namespace

juce::File withExtension (const juce::File& file, const juce::String& extension)
{
    // The extension check ignores case, so "Set.TLNPROJECT" is kept as it is. An empty file is
    // returned unchanged.
    if (file == juce::File() || file.getFileName().endsWithIgnoreCase (extension))
        return file;
    // Appended, not substituted: "Set 1.2" is a name, not a name with an extension.
    return file.getSiblingFile (file.getFileName() + extension);
}

juce::ValueTree createProjectTree (const juce::ValueTree& root)
{
    // A deep copy, so every change below leaves the live tree alone.
    auto copy = root.createCopy();

    copy.setProperty (ModelIds::menu, 0, nullptr);
    copy.setProperty (ModelIds::menuFromRemote, 0, nullptr);
    copy.setProperty (ModelIds::remoteConnected, 0, nullptr);

    auto playhead = copy.getChildWithName (ModelIds::PLAYHEAD);
    playhead.setProperty (ModelIds::play, false, nullptr);
    playhead.setProperty (ModelIds::record, false, nullptr);
    playhead.setProperty (ModelIds::ticks, 0.0, nullptr);

    for (auto track : copy.getChildWithName (ModelIds::TRACK_LIST))
    {
        // The state is stored as a binary value. Every track loses its node property, whether or
        // not it hosts a plugin.
        if (auto* plugin = hostedPlugin (track))
            track.setProperty (ModelIds::pluginState, stateOf (*plugin), nullptr);
        track.removeProperty (ModelIds::pluginNode, nullptr);
    }

    copy.removeChild (copy.getChildWithName (ModelIds::SOUND_LIST), nullptr);
    return copy;
}

juce::ValueTree createPresetTree (const juce::ValueTree& track)
{
    // Only a plugin instance carries a description. A hosted processor that is not one counts as
    // no plugin.
    auto* plugin = dynamic_cast<juce::AudioPluginInstance*> (hostedPlugin (track));
    if (plugin == nullptr)
        return {};
    const auto description = plugin->getPluginDescription();
    return ModelDefaults::createPresetFromPlugin (description.name, description.pluginFormatName, stateOf (*plugin));
}

juce::Result writeTree (const juce::ValueTree& tree, const juce::File& target, const TreeReader::Limits& limits)
{
    if (target == juce::File())
        return juce::Result::fail ("No file was chosen.");
    // The tree is checked first, so a refused tree creates no file at all.
    if (const auto why = TreeReader::whyNotReadable (tree, limits); why.isNotEmpty())
        return juce::Result::fail (why);

    // The hidden temporary file lies beside the target. On any early return it is deleted with the
    // TemporaryFile, and the target is untouched.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        // A 65536-byte buffer. The inner scope closes the stream before the temporary replaces the
        // target.
        juce::FileOutputStream out (temporary.getFile(), 1 << 16);
        if (out.failedToOpen())
            return juce::Result::fail (out.getStatus().getErrorMessage());
        BoundedOutput bounded (out, limits.maxFileBytes);
        tree.writeToStream (bounded);
        if (bounded.exceeded())
            return juce::Result::fail (TreeReader::tooLargeToWriteText());
        // Buffered bytes reach the file only when flushed, so write errors show in the status
        // after this.
        out.flush();
        if (out.getStatus().failed())
            return juce::Result::fail (out.getStatus().getErrorMessage());
    }
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("The file could not be replaced.");
    return juce::Result::ok();
}

juce::Result saveProject (const juce::ValueTree& root, const juce::File& target)
{
    return writeTree (createProjectTree (root), target, TreeReader::projectLimits());
}

juce::Result savePreset (const juce::ValueTree& track, const juce::File& target)
{
    const auto preset = createPresetTree (track);
    if (! preset.isValid())
        return juce::Result::fail ("The track hosts no plugin.");
    return writeTree (preset, target, TreeReader::presetLimits());
}

TreeReader::Result readProject (const juce::File& file)
{
    auto result = TreeReader::readFile (file, TreeReader::projectLimits());
    // Checked in order: a failed read is returned as it is, then a tree that is not a ROOT, then
    // an incomplete ROOT. Only a tree that passes all of these is released.
    if (result.wasOk() && ! result.tree.hasType (ModelIds::ROOT))
        return { {}, "The file does not hold a project." };
    if (result.wasOk() && ! ProjectCheck::isCompleteRoot (result.tree))
        return { {}, "The file does not hold a complete project." };
    if (result.wasOk())
        releaseControllerState (result.tree);
    return result;
}

juce::String openFailedText (const juce::File& file, const juce::String& reason)
{
    // For example, "Set.tlnproject" could not be opened, followed by the reason on its own line.
    return "\"" + file.getFileName() + "\" could not be opened.\n" + reason;
}

juce::String saveFailedText (const juce::File& file, const juce::String& reason)
{
    return "\"" + file.getFileName() + "\" could not be saved; the file is as it was.\n" + reason;
}
} // namespace ProjectFiles
