// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackMacroList.h"

#include "engine/GraphNodes.h"
#include "model/ModelIds.h"

#include <cmath>

namespace
{
// A track is bound only when its pluginName equals this string exactly.
const juce::String boundPluginName ("Surge XT");

// Bits of pendingReports: one per macro value, and one for changed parameter names.
constexpr std::uint32_t parameterInfoBit = 1u << TrackMacroList::numMacros;

using GraphNodes::nodeOf;
} // namespace

TrackMacroList::TrackMacroList (juce::ValueTree trackTree, ChoreTimer& chores)
    : tree (std::move (trackTree)), delivery (chores, [this] { deliverReports(); })
{
    pluginName.referTo (tree, ModelIds::pluginName, nullptr);
    pluginNode.referTo (tree, ModelIds::pluginNode, nullptr);
    tree.addListener (this);

    if (isBound())
    {
        const auto node = nodeOf (pluginNode.get());
        registerWith (node);
        // The values are reread from the parameters' text, and this list is excluded from the
        // value writes. Loading a track therefore does not send its values straight back into the
        // plugin.
        copyMacrosFromPlugin (node, ValueSource::valueFromText, nullptr, this);
    }
}

TrackMacroList::~TrackMacroList()
{
    // Pending reports are dropped rather than delivered, since the model is going away.
    unregister (false);
    tree.removeListener (this);
}

void TrackMacroList::detachFromModel()
{
    unregister (false);
    tree.removeListener (this);
}

double TrackMacroList::macroValueFromParameter (float parameterValue) noexcept
{
    // A parameter value of 0.456 becomes 45.6, which rounds to 46.
    return (double) std::round (parameterValue * 100.0f);
}

float TrackMacroList::parameterValueFromMacro (double macroValue) noexcept
{
    // A damaged file or an accumulated knob turn may hold any number; a parameter takes 0 to 1.
    if (! std::isfinite (macroValue))
        return 0.0f;

    // The value is clamped to 0 to 100, then truncated: 45.9 gives 0.45, 150 gives 1.0, and -3
    // gives 0.
    return (float) std::trunc (juce::jlimit (0.0, 100.0, macroValue)) / 100.0f;
}

juce::String TrackMacroList::macroNameFromParameter (const juce::AudioProcessorParameter& parameter)
{
    const auto name = parameter.getName (100);
    // The first four characters of the parameter's name are dropped. A name of four characters or
    // fewer gives an empty macro name.
    return name.length() > 4 ? name.substring (4) : juce::String();
}

bool TrackMacroList::isBound()
{
    // Other listeners of the track may have changed the node or name a moment ago.
    pluginName.forceUpdateOfCachedValue();
    pluginNode.forceUpdateOfCachedValue();
    return nodeOf (pluginNode.get()) != nullptr && pluginName.get() == boundPluginName;
}

void TrackMacroList::registerWith (const juce::AudioProcessorGraph::Node::Ptr& node)
{
    // Registering the same node twice would add this listener twice; a null node has no processor
    // to listen to.
    if (node == nullptr || node == registeredNode)
        return;

    unregister (true);
    registeredNode = node;
    registeredNode->getProcessor()->addListener (this);
    delivery.start();
}

void TrackMacroList::unregister (bool deliverPending)
{
    if (registeredNode == nullptr)
        return;

    // The listener is removed first so no new report can arrive while the pending ones are
    // delivered and cleared.
    registeredNode->getProcessor()->removeListener (this);
    // Reports that came before a plugin switch still reach the MACROs.
    if (deliverPending)
        deliverReports();
    pendingReports.store (0);
    delivery.stop();
    registeredNode = nullptr;
}

juce::ValueTree TrackMacroList::macro (int index) const
{
    return tree.getChildWithName (ModelIds::MACRO_LIST).getChild (index);
}

void TrackMacroList::copyMacrosFromPlugin (juce::AudioProcessorGraph::Node::Ptr node,
                                           ValueSource source,
                                           juce::ValueTree::Listener* excludedFromNames,
                                           juce::ValueTree::Listener* excludedFromValues)
{
    // The pointer keeps the plugin alive should a listener of a write switch the plugin.
    if (node == nullptr)
        return;

    auto* plugin = node->getProcessor();

    for (int i = 0; i < numMacros; ++i)
    {
        auto* parameter = plugin->getParameters()[i];
        if (parameter == nullptr)
            continue;

        auto macroNode = macro (i);
        if (! macroNode.isValid())
            continue;

        const auto name = macroNameFromParameter (*parameter);
        // The value source reads the normalised value directly. The text source re-parses the
        // parameter's displayed text into a normalised value.
        const auto normalised = source == ValueSource::value ? parameter->getValue()
                                                             : parameter->getValueForText (parameter->getCurrentValueAsText());
        const auto value = macroValueFromParameter (normalised);

        macroNode.setPropertyExcludingListener (excludedFromNames, ModelIds::name, name, nullptr);
        macroNode.setPropertyExcludingListener (excludedFromValues, ModelIds::value, value, nullptr);
    }
}

void TrackMacroList::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    if (changedTree == tree && property == ModelIds::pluginNode)
    {
        // The old plugin is left first, whatever comes next: it may be on its way out.
        const auto bound = isBound();
        // Both this and isBound read the node only after isBound has refreshed the cached values.
        const auto node = nodeOf (pluginNode.get());

        if (node != registeredNode)
            unregister (true);

        if (node != nullptr && bound)
        {
            registerWith (node);
            // Values are copied here with no listener excluded, so the MACRO writes also push each
            // value back into the newly bound plugin.
            copyMacrosFromPlugin (node, ValueSource::value, nullptr, nullptr);
        }
        return;
    }

    if (property != ModelIds::value || ! changedTree.hasType (ModelIds::MACRO))
        return;

    const auto macroList = changedTree.getParent();
    // The change counts only when the MACRO lies in this track's own MACRO_LIST and the track is
    // bound.
    if (! macroList.hasType (ModelIds::MACRO_LIST) || macroList.getParent() != tree || ! isBound())
        return;

    const auto node = nodeOf (pluginNode.get());
    // The macro's position in MACRO_LIST selects the parameter. JUCE's Array returns null for an
    // index out of range, and then nothing is set.
    if (auto* parameter = node->getProcessor()->getParameters()[macroList.indexOf (changedTree)])
        parameter->setValue (parameterValueFromMacro (changedTree[ModelIds::value]));
}

void TrackMacroList::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    // Only the first four parameters are macros; later ones change nothing.
    if (! juce::isPositiveAndBelow (parameterIndex, numMacros))
        return;

    // A later report before delivery overwrites the stored value, so only the latest value per
    // macro reaches the tree. Parameter 2, for example, sets bit 4.
    reportedValues[(size_t) parameterIndex].store (newValue);
    pendingReports.fetch_or (1u << parameterIndex);
}

void TrackMacroList::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // Name changes set the bit above the macro bits; delivery then rereads every name and value.
    if (details.parameterInfoChanged)
        pendingReports.fetch_or (parameterInfoBit);
}

void TrackMacroList::deliverReports()
{
    // Taking and clearing all bits in one step means reports that arrive during delivery wait for
    // the next tick instead of being lost.
    const auto reports = pendingReports.exchange (0);

    for (int i = 0; i < numMacros; ++i)
        if ((reports & (1u << i)) != 0)
            updateMacroValue (i, reportedValues[(size_t) i].load());

    if ((reports & parameterInfoBit) != 0)
        updateMacros();
}

void TrackMacroList::updateMacroValue (int parameterIndex, float newValue)
{
    auto node = macro (parameterIndex);
    // This list is excluded from the write, so the plugin's own change is not sent back to it as a
    // setValue.
    if (node.isValid())
        node.setPropertyExcludingListener (this, ModelIds::value, macroValueFromParameter (newValue), nullptr);
}

void TrackMacroList::updateMacros()
{
    // The names come from the plugin that reported them, not from one loaded since.
    copyMacrosFromPlugin (registeredNode, ValueSource::valueFromText, nullptr, this);
}
