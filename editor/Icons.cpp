// SPDX-License-Identifier: GPL-3.0-or-later
#include "Icons.h"

#include "model/Constants.h"

#include <BinaryData.h>

#include <array>

namespace
{
// Listed in the order of the Icon enumerators, since an enum value indexes this array; each name
// plus "_svg" is a resource name.
constexpr std::array<const char*, (size_t) Icon::count> iconNames {
    "settingsIconFilled", "settingsIconRing",
    "soundIconFilled", "soundIconRing",
    "loopIconFilled", "loopIconRing",
    "snapIconFilled", "snapIconRing",
    "menuIconFilled", "menuIconRing",
    "metronomeIconFilled", "metronomeIconRing",
    "transportIconPlay", "transportIconStop", "transportIconBackdrop",
    "recordIconFilled", "recordIconRing",
    "panicIcon",
    "undoIcon", "redoIcon",
    "undoRedoDividerIcon",
    "halfStadiumLeftIcon", "halfStadiumRightIcon",
    "arrowUpIcon", "arrowDownIcon",
    "playIcon", "stopIcon",
    "plusIcon",
    "sliderBarIcon",
};

// Parsed documents, kept until the framework shuts down.
class IconStore : private juce::DeletedAtShutdown
{
public:
    // Every icon is parsed once, when getInstance first makes the store.
    IconStore()
    {
        for (size_t i = 0; i < iconNames.size(); ++i)
        {
            int size = 0;
            const auto resource = juce::String (iconNames[i]) + "_svg";
            const auto* data = BinaryData::getNamedResource (resource.toRawUTF8(), size);
            // A missing resource stops a debug build; otherwise its slot stays empty.
            jassert (data != nullptr);
            if (data != nullptr)
                drawables[i] = juce::Drawable::createFromImageData (data, (size_t) size);
        }
    }

    // Clears the singleton pointer as the store is deleted at shutdown.
    ~IconStore() override { clearSingletonInstance(); }

    std::unique_ptr<juce::Drawable> copyOf (Icon icon) const
    {
        const auto& d = drawables[(size_t) icon];
        // Callers get their own copy, which they may recolour without touching the stored one; an
        // empty slot yields an empty composite drawable.
        return d != nullptr ? d->createCopy() : std::make_unique<juce::DrawableComposite>();
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (IconStore)

private:
    std::array<std::unique_ptr<juce::Drawable>, (size_t) Icon::count> drawables;
};

JUCE_IMPLEMENT_SINGLETON (IconStore)
} // namespace

std::unique_ptr<juce::Drawable> Icons::create (Icon icon)
{
    return IconStore::getInstance()->copyOf (icon);
}

std::unique_ptr<juce::Drawable> Icons::create (Icon icon, juce::Colour ink)
{
    auto d = create (icon);
    // The SVGs are drawn in the placeholder colour iconInk, which is swapped here for the caller's
    // ink.
    d->replaceColour (colourPalette::iconInk, ink);
    return d;
}

const char* Icons::name (Icon icon) { return iconNames[(size_t) icon]; }
