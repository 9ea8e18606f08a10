// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/SoundList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
using Lines = std::vector<juce::String>;

// Tests a SoundList built from made-up plugin descriptions and preset files, with no plugin
// binaries involved. The areas covered are: the known-plugin list file on first start, loading
// that list from a file or from memory, the sorted per-format plugin nodes, rebuilds driven by the
// timer, the scan of both preset roots, rejection of unreadable preset files, and the selection
// rules for formats, plugins, banks, categories and presets. The helpers build descriptions,
// known-plugin XML and serialised preset trees. They also flatten the value tree and the wrapper
// lists into path lines so that both can be compared with one expected list. The fixture deletes
// the known-plugin list file before and after each test and gives each test its own preset roots.
juce::PluginDescription describe (const juce::String& name, const juce::String& format, bool instrument = true)
{
    juce::PluginDescription d;
    d.name = name;
    d.pluginFormatName = format;
    d.isInstrument = instrument;
    // The file never exists, so a known plugin still cannot be instantiated, as the last checks of
    // UnknownPluginsAreNeitherFoundNorCreated expect.
    d.fileOrIdentifier = "/nowhere/" + name + (format == "VST3" ? ".vst3" : ".so");
    // The hash includes the format, so one name known in two formats yields two distinct ids.
    d.uniqueId = (name + format).hashCode();
    return d;
}

std::unique_ptr<juce::XmlElement> knownPluginsXml (std::initializer_list<juce::PluginDescription> descriptions)
{
    // Building through a real KnownPluginList produces XML in the same layout that the library
    // reads and writes.
    juce::KnownPluginList list;
    for (const auto& d : descriptions)
        list.addType (d);
    return list.createXml();
}

// getNumBytesAsUTF8 excludes the terminating null, so the block holds the text bytes only.
juce::MemoryBlock stateBytes (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

// Uses the ValueTree binary stream format, the same bytes a preset file holds.
juce::MemoryBlock streamOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

juce::MemoryBlock presetStream (const juce::String& pluginName, const juce::String& format, const juce::MemoryBlock& state = stateBytes ("state"))
{
    return streamOf (ModelDefaults::createPresetFromPlugin (pluginName, format, state));
}

// A failed ASSERT here returns from this helper only.
void writeFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

void writePreset (const juce::File& file, const juce::String& pluginName, const juce::String& format)
{
    // The state is the preset's own file name, so a check can tell which file a scanned preset
    // came from, for example "b.tlnpreset".
    writeFile (file, presetStream (pluginName, format, stateBytes (file.getFileName())));
}

// "bank", "bank/category" and "bank/category/preset" for every node under BANK_LIST, in order.
Lines describeBanks (const juce::ValueTree& bankList)
{
    Lines lines;
    for (const auto& bank : bankList)
    {
        const auto bankName = bank[ModelIds::name].toString();
        lines.push_back (bankName);
        for (const auto& category : bank.getChildWithName (ModelIds::CATEGORY_LIST))
        {
            const auto categoryPath = bankName + "/" + category[ModelIds::name].toString();
            lines.push_back (categoryPath);
            for (const auto& preset : category.getChildWithName (ModelIds::PRESET_LIST))
                lines.push_back (categoryPath + "/" + preset[ModelIds::name].toString());
        }
    }
    return lines;
}

// The same through the wrappers, so a list out of step with its tree shows.
Lines describeBanks (BankList& banks)
{
    Lines lines;
    for (auto& bank : banks.getElements())
    {
        // Reads the names through the wrappers rather than the tree, so a wrapper that no longer
        // matches its node yields a different line.
        lines.push_back (bank->name.get());
        for (auto& category : bank->categoryList.getElements())
        {
            const auto categoryPath = bank->name.get() + "/" + category->name.get();
            lines.push_back (categoryPath);
            for (auto& preset : category->presetList.getElements())
                lines.push_back (categoryPath + "/" + preset->name.get());
        }
    }
    return lines;
}

// Paths of every selected node under the node, as describeBanks names them; formats by name.
Lines selectedPaths (const juce::ValueTree& node, const juce::String& prefix = {})
{
    Lines lines;
    for (const auto& child : node)
    {
        const auto name = child[ModelIds::name].toString();
        // Nodes without a name, such as CATEGORY_LIST and PRESET_LIST, pass the prefix through
        // unchanged. For example, bank "Bank", then its CATEGORY_LIST, then category "Cat" gives
        // "Bank/Cat", and format "VST3" with plugin "Zeta" gives "VST3/Zeta".
        const auto path = child.hasProperty (ModelIds::name) ? (prefix.isEmpty() ? name : prefix + "/" + name) : prefix;
        // A missing select property reads as a void var, which converts to false.
        if (child[ModelIds::select])
            lines.push_back (path);
        for (const auto& line : selectedPaths (child, path))
            lines.push_back (line);
    }
    return lines;
}

// Every test starts as on a first start: no known-plugin list file, fresh preset roots.
struct SoundListTest : public ::testing::Test
{
    // The Uuid keeps one test's preset roots apart from any other's, so every test starts with
    // nothing in them.
    juce::File folder = TestSupport::temporaryHome().getChildFile ("preset-roots-" + juce::Uuid().toString());
    SoundList::PresetRoots roots { folder.getChildFile ("common"), folder.getChildFile ("user") };
    juce::ValueTree root = ModelDefaults::createRoot();
    juce::ValueTree soundListNode = root.getChildWithName (ModelIds::SOUND_LIST);
    juce::ValueTree bankListNode = soundListNode.getChildWithName (ModelIds::BANK_LIST);
    juce::ValueTree formatListNode = soundListNode.getChildWithName (ModelIds::FORMAT_LIST);
    juce::AudioDeviceManager deviceManager; // no device opened

    // The list file lies under the temporary home, so deleting it gives every test a first start.
    SoundListTest() { SoundList::knownPluginListFile().deleteFile(); }

    ~SoundListTest() override
    {
        // Runs after the test body's SoundList objects are gone, so the list file they wrote at
        // destruction is removed too.
        folder.deleteRecursively();
        SoundList::knownPluginListFile().deleteFile();
    }

    // With a null knownPlugins the library reads the list file, and given XML takes the place of
    // the file.
    std::unique_ptr<SoundList> makeSoundList (const juce::XmlElement* knownPlugins = nullptr)
    {
        return std::make_unique<SoundList> (soundListNode, deviceManager, roots, knownPlugins);
    }

    std::unique_ptr<SoundList> makeSoundList (std::initializer_list<juce::PluginDescription> knownPlugins)
    {
        return makeSoundList (knownPluginsXml (knownPlugins).get());
    }

    Lines pluginNames (const juce::String& format)
    {
        Lines names;
        // An absent format node yields an invalid tree with no children, so the result is then
        // empty. Each plugin node must also carry its own format's name.
        for (const auto& plugin : formatListNode.getChildWithProperty (ModelIds::name, format).getChildWithName (ModelIds::PLUGIN_LIST))
        {
            EXPECT_EQ (plugin[ModelIds::format].toString(), format);
            names.push_back (plugin[ModelIds::name].toString());
        }
        return names;
    }

    juce::ValueTree findPreset (const juce::String& bank, const juce::String& category, const juce::String& preset)
    {
        // Any missing level yields an invalid tree, and reading a property from it gives a void
        // var.
        return bankListNode.getChildWithProperty (ModelIds::name, bank)
            .getChildWithName (ModelIds::CATEGORY_LIST)
            .getChildWithProperty (ModelIds::name, category)
            .getChildWithName (ModelIds::PRESET_LIST)
            .getChildWithProperty (ModelIds::name, preset);
    }
};
} // namespace

TEST_F (SoundListTest, FirstStartCreatesAnEmptyListFileSelectsVst3AndWritesTheListAtDestruction)
{
    const auto file = SoundList::knownPluginListFile();
    EXPECT_TRUE (file.isAChildOf (TestSupport::temporaryHome()));

    for (const auto addPlugin : { false, true })
    {
        SCOPED_TRACE (addPlugin ? "a plugin added meanwhile" : "list left empty");
        // Deleting the whole folder makes the library create the folder as well as the file.
        file.getParentDirectory().deleteRecursively();
        roots.user.deleteRecursively();
        {
            // The inner scope destroys the library before the file is parsed, because the list is
            // written at destruction.
            auto soundList = makeSoundList();
            EXPECT_TRUE (file.existsAsFile());
            EXPECT_EQ (file.getSize(), 0);
            EXPECT_TRUE (pluginNames ("VST").empty());
            EXPECT_TRUE (pluginNames ("VST3").empty());
            // On a first start the VST3 format node is the only one selected, and no plugin is
            // selected.
            EXPECT_EQ (selectedPaths (formatListNode), Lines { "VST3" });
            EXPECT_TRUE (roots.user.isDirectory());
            EXPECT_FALSE (roots.common.exists());
            EXPECT_EQ (bankListNode.getNumChildren(), 0);
            EXPECT_TRUE (soundList->isTimerRunning());
            EXPECT_EQ (soundList->getTimerInterval(), 1000);
            // The added type is written to the file only at destruction, not when it is added.
            if (addPlugin)
                soundList->getKnownPluginList().addType (describe ("Added", "VST3"));
        }

        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        juce::KnownPluginList written;
        written.recreateFromXml (*xml);
        EXPECT_EQ (written.getNumTypes(), addPlugin ? 1 : 0);

        // The next library reads what this one wrote.
        auto next = makeSoundList();
        EXPECT_EQ (next->hasPlugin ("Added", "VST3"), addPlugin);
    }
}

TEST_F (SoundListTest, BuildsPluginListsFromTheKnownPluginsSortedByName)
{
    const auto file = SoundList::knownPluginListFile();
    // Effects stay known but are not offered.
    const auto known = knownPluginsXml ({ describe ("Zeta", "VST3"), describe ("Mid", "VST"), describe ("alpha", "VST3"),
                                          describe ("Delay", "VST", false), describe ("Beta", "VST3", false) });
    const auto other = knownPluginsXml ({ describe ("Other", "VST3") });
    const Lines none;

    struct Case
    {
        const char* label;
        juce::String fileContent;
        const juce::XmlElement* inMemory;
        Lines vst, vst3;
    };
    // The second case writes a different list to the file to show that in-memory XML is used
    // instead of the file. An empty or unparsable file gives empty lists rather than a failure.
    const Case cases[] = {
        { "from the file", known->toString(), nullptr, { "Mid" }, { "alpha", "Zeta" } },
        { "from memory, not the file", other->toString(), known.get(), { "Mid" }, { "alpha", "Zeta" } },
        { "empty file", "", nullptr, none, none },
        { "unparsable file", "<KNOWNPLUGINS", nullptr, none, none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (c.fileContent));
        auto soundList = makeSoundList (c.inMemory);
        EXPECT_EQ (pluginNames ("VST"), c.vst);
        EXPECT_EQ (pluginNames ("VST3"), c.vst3);
        EXPECT_EQ (selectedPaths (formatListNode), Lines { "VST3" });
        // Index 1 of the format list is VST3, so its wrapper must hold as many plugins as the VST3
        // node.
        EXPECT_EQ ((int) soundList->getFormatList()[1].pluginList.size(), (int) c.vst3.size());
        // The effect "Delay" is absent from the VST node yet hasPlugin finds it whenever the known
        // plugins were loaded.
        EXPECT_EQ (soundList->hasPlugin ("Delay", "VST"), ! c.vst.empty());
        if (c.inMemory != nullptr)
            EXPECT_EQ (file.loadFileAsString(), c.fileContent); // read from memory, written only at destruction
    }
}

TEST_F (SoundListTest, RebuildsPluginsAndPresetsAtTheTimerAfterTheKnownPluginsChange)
{
    // Plugin "Late" is not yet known, so at first the scan lists the bank and category but not the
    // preset.
    writePreset (roots.user.getChildFile ("Bank/Cat/Late.tlnpreset"), "Late", "VST3");
    auto soundList = makeSoundList();
    EXPECT_EQ (describeBanks (bankListNode), (Lines { "Bank", "Bank/Cat" }));

    struct Heard : juce::ChangeListener
    {
        int count = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    } heard;
    auto& known = soundList->getKnownPluginList();
    // This listener only shows when the change message has been delivered; it is removed before
    // "heard" goes out of scope.
    known.addChangeListener (&heard);
    known.addType (describe ("Late", "VST3"));
    EXPECT_TRUE (pluginNames ("VST3").empty()); // nothing happens before the timer

    // The change message reaches the library (and this listener) through the message loop.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return heard.count > 0; }));
    known.removeChangeListener (&heard);
    // The timer's rebuild both lists the new plugin and rescans the presets, so the preset for
    // "Late" now appears.
    soundList->timerCallback();
    EXPECT_EQ (pluginNames ("VST3"), Lines { "Late" });
    EXPECT_EQ (describeBanks (bankListNode), (Lines { "Bank", "Bank/Cat", "Bank/Cat/Late" }));

    // The flag is cleared: the next period leaves the lists and their selections alone.
    soundList->selectPreset ("Late", "Cat", "Bank");
    soundList->timerCallback();
    EXPECT_EQ (selectedPaths (bankListNode), (Lines { "Bank", "Bank/Cat", "Bank/Cat/Late" }));
}

// Loading the known plugins, and sorting them, announce themselves through the message loop
// once the library is built, at every start and project switch: neither is a change, and a
// choice made meanwhile stays.
TEST_F (SoundListTest, NoRebuildAfterStartOrProjectSwitchWithoutAChange)
{
    writePreset (roots.user.getChildFile ("Bank/Cat/Warm.tlnpreset"), "Zeta", "VST3");
    // Effects stay known but are not offered.
    const auto known = knownPluginsXml ({ describe ("Zeta", "VST3"), describe ("Mid", "VST"), describe ("alpha", "VST3"),
                                          describe ("Delay", "VST", false), describe ("Beta", "VST3", false) });
    const auto file = SoundList::knownPluginListFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (known->toString()));

    for (const bool projectSwitch : { false, true })
    {
        SCOPED_TRACE (projectSwitch ? "project switch" : "start");
        // A start reads the list file, while a project switch passes the same list from memory;
        // both must leave the tree as it is.
        auto soundList = makeSoundList (projectSwitch ? known.get() : nullptr);
        soundList->selectPlugin ("Zeta", "VST3");
        soundList->selectPreset ("Warm", "Cat", "Bank");
        // In the VST3 list "alpha" sorts before "Zeta", so child 1 is Zeta's node.
        const auto plugin = formatListNode.getChildWithProperty (ModelIds::name, "VST3").getChildWithName (ModelIds::PLUGIN_LIST).getChild (1);
        const auto bank = bankListNode.getChild (0);

        // Whatever the message loop held for the library has arrived.
        bool delivered = false;
        // Messages are handled in the order they are posted, so once this one has run, any earlier
        // loading or sorting message has also reached the library.
        juce::MessageManager::callAsync ([&delivered] { delivered = true; });
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return delivered; }));
        soundList->timerCallback();

        // ValueTree equality compares the shared node, so an unchanged node shows that no rebuild
        // replaced it.
        EXPECT_EQ (formatListNode.getChildWithProperty (ModelIds::name, "VST3").getChildWithName (ModelIds::PLUGIN_LIST).getChild (1), plugin);
        EXPECT_EQ (bankListNode.getChild (0), bank);
        EXPECT_EQ (selectedPaths (formatListNode), (Lines { "VST3", "VST3/Zeta" }));
        EXPECT_EQ (selectedPaths (bankListNode), (Lines { "Bank", "Bank/Cat", "Bank/Cat/Warm" }));
    }
}

TEST_F (SoundListTest, ScansBanksCategoriesAndPresetsOfBothRoots)
{
    const auto common = roots.common;
    const auto user = roots.user;
    writePreset (common.getChildFile ("Keys/Piano/Sub/Deep.tlnpreset"), "Synth", "VST3");
    writePreset (common.getChildFile ("Keys/Piano/Grand.tlnpreset"), "Synth", "VST3");
    // A preset directly in a bank and one directly in a root ("Stray") have no category and do not
    // appear in the expected lines.
    writePreset (common.getChildFile ("Keys/Loose.tlnpreset"), "Synth", "VST3");   // directly in a bank
    writePreset (common.getChildFile ("Stray.tlnpreset"), "Synth", "VST3");        // directly in a root
    ASSERT_TRUE (common.getChildFile ("Empty").createDirectory());
    writePreset (user.getChildFile ("Zed/Pads/Warm.Pad.tlnpreset"), "Synth", "VST3");
    writePreset (user.getChildFile ("Zed/Pads/b.tlnpreset"), "Other", "VST");
    writePreset (user.getChildFile ("Zed/Pads/A.tlnpreset"), "Synth", "VST3");
    // Presets whose plugin name or format does not exactly match a known plugin ("Missing",
    // "synth", Synth as VST) are left out, as is the .txt file.
    writePreset (user.getChildFile ("Zed/Pads/Unknown.tlnpreset"), "Missing", "VST3");
    writePreset (user.getChildFile ("Zed/Pads/WrongCase.tlnpreset"), "synth", "VST3");
    writePreset (user.getChildFile ("Zed/Pads/WrongFormat.tlnpreset"), "Synth", "VST");
    writePreset (user.getChildFile ("Zed/Pads/Other.txt"), "Synth", "VST3");
    // A folder named like a preset is no preset, but the file inside it is found and listed in
    // category Pads.
    writePreset (user.getChildFile ("Zed/Pads/Sub.tlnpreset/Inner.tlnpreset"), "Synth", "VST3");
    ASSERT_TRUE (user.getChildFile ("alpha/Leads").createDirectory());
    writePreset (user.getChildFile ("Beta/Bass/x.tlnpreset"), "Other", "VST");
    writePreset (user.getChildFile ("Keys/Organ/Drawbar.tlnpreset"), "Synth", "VST3");
    // The dot-folder is scanned like any other bank.
    writePreset (user.getChildFile (".hidden/Cat/h.tlnpreset"), "Synth", "VST3");

    auto soundList = makeSoundList ({ describe ("Synth", "VST3"), describe ("Other", "VST") });

    // Each root in upper-cased path order (case does not decide), the common root first; a bank
    // name in both roots gives two banks.
    const Lines expected { "Empty",
                           "Keys", "Keys/Piano", "Keys/Piano/Grand", "Keys/Piano/Deep",
                           ".hidden", ".hidden/Cat", ".hidden/Cat/h",
                           "alpha", "alpha/Leads",
                           "Beta", "Beta/Bass", "Beta/Bass/x",
                           "Keys", "Keys/Organ", "Keys/Organ/Drawbar",
                           "Zed", "Zed/Pads", "Zed/Pads/A", "Zed/Pads/b", "Zed/Pads/Inner", "Zed/Pads/Warm.Pad" };
    EXPECT_EQ (describeBanks (bankListNode), expected);
    EXPECT_EQ (describeBanks (soundList->getBankList()), expected);

    const auto preset = findPreset ("Zed", "Pads", "b");
    EXPECT_EQ (preset[ModelIds::category].toString(), "Pads");
    EXPECT_EQ (preset[ModelIds::bank].toString(), "Zed");
    EXPECT_EQ (preset[ModelIds::pluginName].toString(), "Other");
    EXPECT_EQ (preset[ModelIds::pluginFormat].toString(), "VST");
    ASSERT_NE (preset[ModelIds::pluginState].getBinaryData(), nullptr);
    EXPECT_EQ (*preset[ModelIds::pluginState].getBinaryData(), stateBytes ("b.tlnpreset"));
    // A scanned preset starts unselected.
    EXPECT_FALSE ((bool) preset[ModelIds::select]);
    EXPECT_EQ (findPreset ("Keys", "Piano", "Deep")[ModelIds::category].toString(), "Piano");

    // A rescan replaces the banks and sees files added since; the wrappers follow.
    writePreset (user.getChildFile ("Beta/Bass/y.tlnpreset"), "Other", "VST");
    soundList->scanPresets();
    auto rescanned = expected;
    // Index 13 follows "Beta/Bass/x", counting the 13 lines from "Empty" to it.
    rescanned.insert (rescanned.begin() + 13, "Beta/Bass/y");
    EXPECT_EQ (describeBanks (bankListNode), rescanned);
    EXPECT_EQ (describeBanks (soundList->getBankList()), rescanned);
}

TEST_F (SoundListTest, SkipsPresetFilesThatAreNotReadablePresets)
{
    juce::MemoryOutputStream hugeProperties, hugeChildren, hugeBinary, hugeArray;
    // Each "huge" stream follows the ValueTree binary layout: a type name, a compressed property
    // count, name and value pairs, then a compressed child count. The counts declared here are far
    // larger than the bytes that follow.
    hugeProperties.writeString ("PRESET");
    hugeProperties.writeCompressedInt (0x7fffffff);
    hugeChildren.writeString ("PRESET");
    hugeChildren.writeCompressedInt (0);
    hugeChildren.writeCompressedInt (0x7fffffff);
    hugeBinary.writeString ("PRESET");
    hugeBinary.writeCompressedInt (3);
    hugeBinary.writeString ("pluginName");
    juce::var ("Synth").writeToStream (hugeBinary);
    hugeBinary.writeString ("pluginFormat");
    juce::var ("VST3").writeToStream (hugeBinary);
    hugeBinary.writeString ("pluginState");
    // A value is written as a compressed byte count followed by its type marker; here the count
    // claims about 2 GB and no data follows.
    hugeBinary.writeCompressedInt (0x7fffffff);
    hugeBinary.writeByte (8); // binary marker
    hugeArray.writeString ("PRESET");
    hugeArray.writeCompressedInt (1);
    hugeArray.writeString ("pluginName");
    hugeArray.writeCompressedInt (6);
    hugeArray.writeByte (7); // array marker
    hugeArray.writeCompressedInt (0x7fffffff);

    auto truncated = presetStream ("Synth", "VST3", stateBytes ("a state of some length"));
    // Dropping the last 8 bytes cuts into the state data.
    truncated.setSize (truncated.getSize() - 8);
    auto noName = ModelDefaults::createPresetFromPlugin ("Synth", "VST3", {});
    noName.removeProperty (ModelIds::pluginName, nullptr);
    auto noState = ModelDefaults::createPresetFromPlugin ("Synth", "VST3", {});
    noState.removeProperty (ModelIds::pluginState, nullptr);
    // Same properties as a valid preset but a different node type.
    juce::ValueTree otherType (ModelIds::TRACK);
    otherType.copyPropertiesFrom (ModelDefaults::createPresetFromPlugin ("Synth", "VST3", {}), nullptr);

    const std::pair<const char*, juce::MemoryBlock> files[] = {
        { "empty", {} },
        { "text", stateBytes ("just some text\n") },
        { "truncated", truncated },
        { "no plugin name", streamOf (noName) },
        { "no plugin state", streamOf (noState) },
        { "another node type", streamOf (otherType) },
        { "absurd property count", hugeProperties.getMemoryBlock() },
        { "absurd child count", hugeChildren.getMemoryBlock() },
        { "absurd binary size", hugeBinary.getMemoryBlock() },
        { "absurd array size", hugeArray.getMemoryBlock() },
        { "good", presetStream ("Synth", "VST3") },
        { "good with empty state", presetStream ("Synth", "VST3", {}) },
    };
    for (const auto& [name, bytes] : files)
        writeFile (roots.user.getChildFile ("Bank/Cat").getChildFile (juce::String (name) + ".tlnpreset"), bytes);
    // A directory with the preset extension must be skipped, not read.
    ASSERT_TRUE (roots.user.getChildFile ("Bank/Cat/folder.tlnpreset").createDirectory());

    auto soundList = makeSoundList ({ describe ("Synth", "VST3") });
    const Lines expected { "Bank", "Bank/Cat", "Bank/Cat/good with empty state", "Bank/Cat/good" }; // ' ' sorts before '.' 
    EXPECT_EQ (describeBanks (bankListNode), expected);
}

TEST_F (SoundListTest, SelectPluginDeselectsEveryBankAndSelectsFormatAndPlugin)
{
    writePreset (roots.user.getChildFile ("Bank/Cat/P.tlnpreset"), "Zeta", "VST3");
    // "alpha" and "Zeta" are both VST3 while "Mid" is VST, so a case can move the selection across
    // formats.
    auto soundList = makeSoundList ({ describe ("Zeta", "VST3"), describe ("alpha", "VST3"), describe ("Mid", "VST") });

    struct Case
    {
        juce::String name, format;
        Lines selectedFormats;
    };
    const Case cases[] = {
        { "Zeta", "VST3", { "VST3", "VST3/Zeta" } },
        { "Mid", "VST", { "VST", "VST/Mid" } },
        { "zeta", "VST3", { "VST3", "VST3/alpha" } }, // names are compared case-sensitively
        { "Zeta", "AU", { "VST3", "VST3/alpha" } }, // no such format: only the banks change
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name + "." + c.format);
        // Each case starts with alpha and preset P selected, so it shows what selectPlugin clears
        // and what it keeps.
        soundList->selectPlugin ("alpha", "VST3");
        soundList->selectPreset ("P", "Cat", "Bank");
        soundList->selectPlugin (c.name, c.format);
        EXPECT_EQ (selectedPaths (formatListNode), c.selectedFormats);
        EXPECT_TRUE (selectedPaths (bankListNode).empty());
    }
}

TEST_F (SoundListTest, SelectPresetSelectsDownThePathAndLeavesPluginsAlone)
{
    // Each root gets bank "Keys", giving two banks of that name, with Grand in both Piano and
    // Organ.
    for (const auto& presetRoot : { roots.common, roots.user })
    {
        writePreset (presetRoot.getChildFile ("Keys/Piano/Grand.tlnpreset"), "Synth", "VST3");
        writePreset (presetRoot.getChildFile ("Keys/Organ/Grand.tlnpreset"), "Synth", "VST3");
    }
    auto soundList = makeSoundList ({ describe ("Synth", "VST3") });
    // The selected plugin must stay selected through the preset selections below.
    soundList->selectPlugin ("Synth", "VST3");

    soundList->selectPreset ("Grand", "Piano", "Keys");

    // Both roots hold "Keys": the later bank stays selected, the earlier one is cleared.
    const auto laterBank = bankListNode.getChild (1);
    EXPECT_FALSE ((bool) bankListNode.getChild (0)[ModelIds::select]);
    EXPECT_EQ (selectedPaths (laterBank), (Lines { "Piano", "Piano/Grand" }));
    EXPECT_TRUE ((bool) laterBank[ModelIds::select]);
    EXPECT_EQ (selectedPaths (formatListNode), (Lines { "VST3", "VST3/Synth" }));

    // A category that does not exist leaves the bank selected and nothing below it.
    soundList->selectPreset ("Grand", "Strings", "Keys");
    EXPECT_EQ (selectedPaths (bankListNode), (Lines { "Keys" }));
}

TEST_F (SoundListTest, ControllerSoundPageClearsEveryPresetSelection)
{
    writePreset (roots.user.getChildFile ("Bank/Cat/P.tlnpreset"), "Synth", "VST3");
    auto soundList = makeSoundList ({ describe ("Synth", "VST3") });

    for (const auto menu : { 1, 3, 2 })
    {
        SCOPED_TRACE (menu);
        // Resetting to 0 first makes each following value a change.
        root.setProperty (ModelIds::menuFromRemote, 0, nullptr);
        soundList->selectPreset ("P", "Cat", "Bank");
        root.setProperty (ModelIds::menuFromRemote, menu, nullptr);
        // Only menu 2 clears the preset while keeping the bank and category selected; menus 1 and
        // 3 leave all three selected.
        const auto expected = menu == 2 ? Lines { "Bank", "Bank/Cat" } : Lines { "Bank", "Bank/Cat", "Bank/Cat/P" };
        EXPECT_EQ (selectedPaths (bankListNode), expected);
    }
}

TEST_F (SoundListTest, UnknownPluginsAreNeitherFoundNorCreated)
{
    auto soundList = makeSoundList ({ describe ("Synth", "VST3"), describe ("Old", "VST") });

    // Both name and format must match exactly, including case, and empty strings match nothing.
    const std::tuple<const char*, const char*, bool> queries[] = {
        { "Synth", "VST3", true },
        { "Old", "VST", true },
        { "synth", "VST3", false },
        { "Synth", "VST", false },
        { "Synth", "vst3", false },
        { "Missing", "VST3", false },
        { "", "", false },
    };
    for (const auto& [name, format, known] : queries)
    {
        SCOPED_TRACE (juce::String (name) + "." + format);
        EXPECT_EQ (soundList->hasPlugin (name, format), known);
        if (! known)
            EXPECT_EQ (soundList->createPluginInstance (name, format), nullptr);
    }

    // Known, but its file does not exist: still no instance and no crash.
    EXPECT_EQ (soundList->createPluginInstance ("Synth", "VST3"), nullptr);
    EXPECT_EQ (soundList->createPluginInstance ("Old", "VST"), nullptr);
}

// A listener may rescan (as the editor's "Refresh" does) while the library is still walking
// the lists it is selecting in; the library must not touch the destroyed wrappers.
TEST_F (SoundListTest, SelectionsSurviveARescanFromTheirOwnNotifications)
{
    for (const auto& presetRoot : { roots.common, roots.user })
        for (const auto* bank : { "A", "B" })
            for (const auto* preset : { "x", "y" })
                writePreset (presetRoot.getChildFile (bank).getChildFile ("Cat").getChildFile (juce::String (preset) + ".tlnpreset"), "Synth", "VST3");
    auto soundList = makeSoundList ({ describe ("Synth", "VST3") });
    const auto allBanks = describeBanks (bankListNode);

    struct Rescan : juce::ValueTree::Listener
    {
        juce::Identifier type;
        bool value = false;
        std::function<void()> action;
        void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override
        {
            // The action runs at most once: std::exchange empties it before calling, so the rescan
            // it starts cannot trigger it again.
            if (action && node.hasType (type) && property == ModelIds::select && (bool) node[ModelIds::select] == value)
                std::exchange (action, nullptr)();
        }
    };

    const std::tuple<const char*, juce::Identifier, bool, std::function<void()>> cases[] = {
        { "select a preset", ModelIds::PRESET, true, [&] { soundList->selectPreset ("y", "Cat", "B"); } },
        { "select a category", ModelIds::CATEGORY, true, [&] { soundList->selectPreset ("y", "Cat", "B"); } },
        { "select a plugin", ModelIds::BANK, false, [&] { soundList->selectPlugin ("Synth", "VST3"); } },
        { "controller sound page", ModelIds::PRESET, false, [&] { root.setProperty (ModelIds::menuFromRemote, 2, nullptr); } },
    };
    for (const auto& [label, type, value, act] : cases)
    {
        SCOPED_TRACE (label);
        // Selecting x in bank A before each case makes sure that every action changes some select
        // property.
        root.setProperty (ModelIds::menuFromRemote, 0, nullptr);
        soundList->selectPreset ("x", "Cat", "A");

        Rescan rescan;
        rescan.type = type;
        rescan.value = value;
        rescan.action = [&] { soundList->scanPresets(); };
        // A listener on root hears property changes anywhere below it, including bank, category
        // and preset nodes.
        root.addListener (&rescan);
        act();
        root.removeListener (&rescan);

        // An emptied action shows that the rescan really ran during the selection.
        EXPECT_FALSE (rescan.action); // the rescan happened
        // A rescan lists the same files again, so both the tree and the wrappers must match the
        // listing taken before the cases.
        EXPECT_EQ (describeBanks (bankListNode), allBanks);
        EXPECT_EQ (describeBanks (soundList->getBankList()), allBanks);
    }
}
