// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/SoundBrowserLists.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// A node without a select property reads as false.
bool selected (const juce::ValueTree& node) { return node[ModelIds::select]; }
void setSelect (juce::ValueTree node, bool value) { node.setProperty (ModelIds::select, value, nullptr); }

// Every category gets every listed preset, each preset tagged with its category's and bank's
// names.
juce::ValueTree makeBank (const juce::String& name, std::initializer_list<const char*> categories, std::initializer_list<const char*> presets)
{
    auto bank = ModelDefaults::createBank (name);
    for (const auto* categoryName : categories)
    {
        auto category = ModelDefaults::createCategory (categoryName);
        for (const auto* presetName : presets)
            category.getChildWithName (ModelIds::PRESET_LIST)
                .appendChild (ModelDefaults::createPreset (presetName, categoryName, name, "Synth", "VST3", {}), nullptr);
        bank.getChildWithName (ModelIds::CATEGORY_LIST).appendChild (category, nullptr);
    }
    return bank;
}

// Every `select` in the subtree, in tree order, as 0/1 characters.
juce::String selectionOf (const juce::ValueTree& node)
{
    // Nodes without select add no character. For one bank the string runs bank, category 1, its
    // presets, category 2, its presets: "1" "010" "000" is a selected bank, an unselected category
    // 1 with preset x selected, and category 2 all clear.
    juce::String s = node.hasProperty (ModelIds::select) ? (selected (node) ? "1" : "0") : "";
    for (const auto& child : node)
        s += selectionOf (child);
    return s;
}

// Banks "A" and "B", each with categories "1" and "2", each with presets "x" and "y";
// formats VST and VST3 with plugins "p" and "q". The lists are built over the filled tree.
struct SoundBrowserListsTest : public ::testing::Test
{
    // Members initialise in declaration order, each node found inside the one above it.
    juce::ValueTree root = ModelDefaults::createRoot();
    juce::ValueTree soundList = root.getChildWithName (ModelIds::SOUND_LIST);
    juce::ValueTree bankListNode = soundList.getChildWithName (ModelIds::BANK_LIST);
    juce::ValueTree formatListNode = soundList.getChildWithName (ModelIds::FORMAT_LIST);
    std::unique_ptr<BankList> banks;
    std::unique_ptr<FormatList> formats;

    // The tree is filled before the lists are built, so the lists wrap existing children, not
    // added ones.
    SoundBrowserListsTest()
    {
        for (const auto* name : { "A", "B" })
            bankListNode.appendChild (makeBank (name, { "1", "2" }, { "x", "y" }), nullptr);
        // The formats come from the default root; each gets plugins p and q tagged with its own
        // name.
        for (auto format : formatListNode)
            for (const auto* name : { "p", "q" })
                format.getChildWithName (ModelIds::PLUGIN_LIST)
                    .appendChild (ModelDefaults::createPlugin (name, format[ModelIds::name].toString()), nullptr);
        banks = std::make_unique<BankList> (bankListNode);
        formats = std::make_unique<FormatList> (formatListNode);
    }

    juce::ValueTree bank (int b) { return bankListNode.getChild (b); }
    juce::ValueTree categories (int b) { return bank (b).getChildWithName (ModelIds::CATEGORY_LIST); }
    juce::ValueTree category (int b, int c) { return categories (b).getChild (c); }
    juce::ValueTree presets (int b, int c) { return category (b, c).getChildWithName (ModelIds::PRESET_LIST); }
    juce::ValueTree preset (int b, int c, int p) { return presets (b, c).getChild (p); }
    juce::ValueTree format (int f) { return formatListNode.getChild (f); }
    juce::ValueTree plugins (int f) { return format (f).getChildWithName (ModelIds::PLUGIN_LIST); }

    // Selects bank b, its category c and that category's preset p, top down.
    void selectPath (int b, int c, int p)
    {
        setSelect (bank (b), true);
        setSelect (category (b, c), true);
        setSelect (preset (b, c, p), true);
    }
};

// The wrappers must mirror the tree: same count, same order, same nodes, at every level.
void expectBanksMirrorTree (BankList& banks)
{
    ASSERT_EQ (banks.size(), banks.tree.getNumChildren());
    for (int b = 0; b < banks.size(); ++b)
    {
        auto& bank = banks[b];
        EXPECT_EQ (bank.tree, banks.tree.getChild (b));
        EXPECT_EQ (bank.name.get(), bank.tree[ModelIds::name].toString());
        ASSERT_EQ (bank.categoryList.size(), bank.categoryList.tree.getNumChildren());
        EXPECT_EQ (bank.categoryList.tree, bank.tree.getChildWithName (ModelIds::CATEGORY_LIST));
        for (int c = 0; c < bank.categoryList.size(); ++c)
        {
            auto& category = bank.categoryList[c];
            EXPECT_EQ (category.tree, bank.categoryList.tree.getChild (c));
            ASSERT_EQ (category.presetList.size(), category.presetList.tree.getNumChildren());
            for (int p = 0; p < category.presetList.size(); ++p)
                EXPECT_EQ (category.presetList[p].tree, category.presetList.tree.getChild (p));
        }
    }
}
} // namespace

// Preset (1, 0, 1) is y in category 1 of bank B, and every select starts false.
TEST_F (SoundBrowserListsTest, WrapsExistingChildrenInOrderWithTheirValues)
{
    expectBanksMirrorTree (*banks);
    ASSERT_EQ (banks->size(), 2);
    EXPECT_EQ ((*banks)[1].name.get(), "B");
    auto& preset = (*banks)[1].categoryList[0].presetList[1];
    EXPECT_EQ (preset.name.get(), "y");
    EXPECT_EQ (preset.category.get(), "1");
    EXPECT_EQ (preset.bank.get(), "B");
    EXPECT_FALSE (preset.select.get());

    ASSERT_EQ (formats->size(), 2);
    EXPECT_EQ ((*formats)[1].name.get(), "VST3");
    ASSERT_EQ ((*formats)[1].pluginList.size(), 2);
    EXPECT_EQ ((*formats)[1].pluginList[0].name.get(), "p");
    EXPECT_EQ ((*formats)[1].pluginList[0].format.get(), "VST3");
}

// On all five levels, selecting either child clears the other.
TEST_F (SoundBrowserListsTest, SelectingAChildDeselectsItsSiblingsOnEveryLevel)
{
    const std::pair<const char*, std::function<juce::ValueTree()>> levels[] = {
        { "banks", [this] { return bankListNode; } },
        { "categories", [this] { return categories (1); } },
        { "presets", [this] { return presets (1, 0); } },
        { "formats", [this] { return formatListNode; } },
        { "plugins", [this] { return plugins (0); } },
    };

    for (const auto& [label, listNode] : levels)
    {
        SCOPED_TRACE (label);
        auto list = listNode();
        setSelect (list.getChild (0), true);
        setSelect (list.getChild (1), true);
        EXPECT_FALSE (selected (list.getChild (0)));
        EXPECT_TRUE (selected (list.getChild (1)));

        setSelect (list.getChild (0), true);
        EXPECT_TRUE (selected (list.getChild (0)));
        EXPECT_FALSE (selected (list.getChild (1)));
    }
}

// Before the bank switch, bank A holds category 0 with preset 1 and bank B holds only preset (1,
// 0, 0). Selecting B clears A right down to its presets, leaves B's preset as it was, and no undo
// action is recorded.
TEST_F (SoundBrowserListsTest, SelectingAnotherBankDeselectsTheFirstAndEverythingBelowItWithoutUndo)
{
    juce::UndoManager undoManager;
    undoManager.beginNewTransaction();
    selectPath (0, 1, 0);
    setSelect (category (0, 0), true); // also deselects category 1 and with it preset 0
    setSelect (preset (0, 0, 1), true);
    setSelect (preset (1, 0, 0), true); // a selected preset below an unselected bank and category

    setSelect (bank (1), true);

    // Bank A with all its categories and presets is cleared; bank B's own contents are left alone.
    EXPECT_EQ (selectionOf (bank (0)), "0" "000" "000");
    EXPECT_EQ (selectionOf (bank (1)), "1" "010" "000");
    EXPECT_FALSE (undoManager.canUndo());
    EXPECT_EQ (undoManager.getNumActionsInCurrentTransaction(), 0);
}

// Selecting a bank selects none of its children, and selecting preset y of category 2 selects
// neither that category nor the bank.
TEST_F (SoundBrowserListsTest, SelectingCascadesNothingDownOrUpAndFillsInMissingSiblingValues)
{
    setSelect (bank (0), true);
    EXPECT_EQ (selectionOf (bank (0)), "1" "000" "000");

    setSelect (preset (0, 1, 1), true);
    EXPECT_EQ (selectionOf (bank (0)), "1" "000" "001");

    // A sibling without `select` counts as not yet false: it gets false written.
    bank (1).removeProperty (ModelIds::select, nullptr);
    setSelect (bank (0), false);
    setSelect (bank (0), true);
    ASSERT_TRUE (bank (1).hasProperty (ModelIds::select));
    EXPECT_FALSE (selected (bank (1)));
}

// Deselecting category (0, 1) clears its preset while the bank stays selected.
TEST_F (SoundBrowserListsTest, DeselectingCascadesDownOnly)
{
    selectPath (0, 1, 1);
    setSelect (category (0, 1), false);
    EXPECT_EQ (selectionOf (bank (0)), "1" "000" "000");

    // VST3 and its plugin q are selected first; in the string VST reads "1" "00" and VST3 "0"
    // "00".
    setSelect (format (1), true);
    setSelect (plugins (1).getChild (1), true);
    setSelect (format (0), true); // deselects VST3 and through it its plugin
    EXPECT_EQ (selectionOf (formatListNode), "1" "00" "0" "00");
}

// The list is x, y; inserting at 0 gives new, x, y; adding mid at 2 and then removing index 1
// gives new, mid, y.
TEST_F (SoundBrowserListsTest, WrappersFollowInsertedAndRemovedChildrenAtTheirIndex)
{
    auto& presetList = (*banks)[0].categoryList[0].presetList;
    auto list = presets (0, 0);

    list.addChild (ModelDefaults::createPreset ("new", "1", "A", "Synth", "VST3", {}), 0, nullptr);
    ASSERT_EQ (presetList.size(), 3);
    EXPECT_EQ (presetList[0].name.get(), "new");
    EXPECT_EQ (presetList[1].name.get(), "x");

    list.addChild (ModelDefaults::createPreset ("mid", "1", "A", "Synth", "VST3", {}), 2, nullptr);
    list.removeChild (1, nullptr);
    ASSERT_EQ (presetList.size(), 3);
    EXPECT_EQ (presetList[0].name.get(), "new");
    EXPECT_EQ (presetList[1].name.get(), "mid");
    EXPECT_EQ (presetList[2].name.get(), "y");

    // Selection after the shifts still finds the right wrapper.
    setSelect (list.getChild (0), true);
    // Selecting index 2 clears index 0, so only the last preset's wrapper holds true.
    setSelect (list.getChild (2), true);
    EXPECT_EQ (selectionOf (list), "001");
    EXPECT_TRUE (presetList[2].select.get());

    // A bank added with contents gets its wrappers down to the presets, and they cascade.
    bankListNode.addChild (makeBank ("C", { "1" }, { "z" }), 1, nullptr);
    expectBanksMirrorTree (*banks);
    EXPECT_EQ ((*banks)[1].categoryList[0].presetList[0].name.get(), "z");
    selectPath (1, 0, 0);
    setSelect (bank (1), false);
    EXPECT_EQ (selectionOf (bank (1)), "0" "0" "0");

    // Removing every bank empties the wrapper list.
    bankListNode.removeAllChildren (nullptr);
    EXPECT_EQ (banks->size(), 0);
}

// Listeners elsewhere may react to a selection by removing or adding children (the sound
// library rescans, which replaces every bank), while a list is still deselecting or
// cascading. The lists must neither touch destroyed wrappers nor lose step with the tree.
TEST_F (SoundBrowserListsTest, ListsSurviveChildrenChangingWhileTheyCascade)
{
    // Reacts once to a deselection of its node type; a witness after it on ROOT reads every
    // notification that the write goes on to deliver.
    struct Reaction : juce::ValueTree::Listener
    {
        // The node type whose deselection triggers the action.
        juce::Identifier type;
        // std::exchange clears the action before calling it, so a nested notification cannot run
        // it twice.
        std::function<void()> action;
        void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override
        {
            if (action && node.hasType (type) && property == ModelIds::select && ! (bool) node[ModelIds::select])
                std::exchange (action, nullptr)();
        }
    };
    struct Witness : juce::ValueTree::Listener
    {
        // Counts select changes on valid nodes.
        int selects = 0;
        void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override
        {
            selects += node.isValid() && property == ModelIds::select;
        }
    } witness;
    juce::ValueTree witnessHandle = root;

    // Each case names the node type that triggers, the change it makes mid-cascade, and the bank
    // names expected afterwards in order.
    const std::tuple<const char*, juce::Identifier, std::function<void()>, juce::StringArray> cases[] = {
        { "banks removed while a category is deselected", ModelIds::CATEGORY,
          [this] { bankListNode.removeAllChildren (nullptr); }, {} },
        { "banks removed while a preset is deselected", ModelIds::PRESET,
          [this] { bankListNode.removeAllChildren (nullptr); }, {} },
        { "the deselected bank removed", ModelIds::BANK,
          [this] { bankListNode.removeChild (0, nullptr); }, { "B" } },
        { "a bank inserted in front", ModelIds::BANK,
          [this] { bankListNode.addChild (makeBank ("N", { "1" }, { "x" }), 0, nullptr); }, { "N", "A", "B" } },
        { "presets removed from the category being cleared", ModelIds::PRESET,
          [this] { presets (0, 1).removeAllChildren (nullptr); }, { "A", "B" } },
    };

    // Each case rebuilds A and B with A, its category 2 and that category's preset x selected;
    // selecting B then begins the deselection of A that the reaction interrupts.
    for (const auto& [label, type, action, expectedBanks] : cases)
    {
        SCOPED_TRACE (label);
        bankListNode.removeAllChildren (nullptr);
        for (const auto* name : { "A", "B" })
            bankListNode.appendChild (makeBank (name, { "1", "2" }, { "x", "y" }), nullptr);
        selectPath (0, 1, 0);

        Reaction reaction;
        reaction.type = type;
        reaction.action = action;
        root.addListener (&reaction);
        witnessHandle.addListener (&witness);
        // B is found by name rather than index.
        setSelect (bankListNode.getChildWithProperty (ModelIds::name, "B"), true);
        witnessHandle.removeListener (&witness);
        root.removeListener (&reaction);

        expectBanksMirrorTree (*banks);
        juce::StringArray names;
        for (const auto& b : bankListNode)
            names.add (b[ModelIds::name].toString());
        EXPECT_EQ (names, expectedBanks);
        // Only B is selected; nothing below A stays selected.
        for (const auto& b : bankListNode)
        {
            const auto name = b[ModelIds::name].toString();
            EXPECT_EQ (selected (b), name == "B") << name;
            if (name == "A")
                EXPECT_EQ (selectionOf (b).removeCharacters ("0"), "");
        }
    }
}

// A listener heard before the list may change the children again inside the notification
// of a change, so the list hears the inner change first, with indices of the newer tree.
TEST_F (SoundBrowserListsTest, WrappersStayInStepWithChangesMadeInsideAnotherChangesNotification)
{
    struct Nested : juce::ValueTree::Listener
    {
        // Run on the first child added or removed, then cleared.
        std::function<void()> action;
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { react(); }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { react(); }
        void react()
        {
            if (action)
                std::exchange (action, nullptr)();
        }
    };

    // Each case gives the outer change, the inner change made inside its first notification, and
    // the bank names expected. For the second: A, B becomes C, A, B, and removing index 2 takes B,
    // leaving C, A.
    const std::tuple<const char*, std::function<void()>, std::function<void()>, juce::StringArray> cases[] = {
        { "append inside a removal",
          [this] { bankListNode.removeChild (0, nullptr); },
          [this] { bankListNode.appendChild (makeBank ("C", {}, {}), nullptr); }, { "B", "C" } },
        { "removal of the last inside an insertion in front",
          [this] { bankListNode.addChild (makeBank ("C", {}, {}), 0, nullptr); },
          [this] { bankListNode.removeChild (2, nullptr); }, { "C", "A" } },
        { "removal of the first inside an append",
          [this] { bankListNode.appendChild (makeBank ("C", {}, {}), nullptr); },
          [this] { bankListNode.removeChild (0, nullptr); }, { "B", "C" } },
        { "removal inside a removal",
          [this] { bankListNode.removeChild (1, nullptr); },
          [this] { bankListNode.removeChild (0, nullptr); }, {} },
    };

    // Each case starts from A and B with one category and one preset each.
    for (const auto& [label, outer, inner, expected] : cases)
    {
        SCOPED_TRACE (label);
        bankListNode.removeAllChildren (nullptr);
        for (const auto* name : { "A", "B" })
            bankListNode.appendChild (makeBank (name, { "1" }, { "x" }), nullptr);

        Nested nested;
        // A separate handle to the same node carries the listener.
        juce::ValueTree nestedHandle = bankListNode;
        nestedHandle.addListener (&nested); // registered before the list, so heard first
        // Built after the listener is registered and before the action is set, so its construction
        // triggers no reaction.
        BankList list (bankListNode);
        nested.action = inner;
        outer();
        nestedHandle.removeListener (&nested);

        juce::StringArray names;
        // Names are read from the wrappers, not the tree, so the comparison tests what the list
        // built.
        for (auto& bank : list.getElements())
            names.add (bank->name.get());
        EXPECT_EQ (names, expected);
        expectBanksMirrorTree (list);
    }
}
