// SPDX-License-Identifier: GPL-3.0-or-later
#include "TreeReader.h"

#include "ModelDefaults.h"
#include "ModelIds.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace TreeReader
{
namespace
{
constexpr juce::int64 megabyte = 1024 * 1024;

const char* const damaged = "The file is damaged or is not a file of this kind.";
const char* const tooLarge = "The file is larger than any file of this kind can be.";
const char* const tooComplex = "The file holds more than any file of this kind can hold.";
// The same, said of a tree before it is written.
const char* const tooMuchToWrite = "It holds more than any file of this kind can hold.";
const char* const tooLargeToWrite = "It would be larger than any file of this kind can be.";

// Text as the framework writes it: each character in its shortest UTF-8 form, of one to four
// bytes. The framework's own check lets longer forms through (0xc1 0xb7 for 'w'), which its
// writer does not give back: a name in such a form is written with a byte too few, so a file
// that opened would be saved damaged. Surrogates and characters up to 0x1fffff are kept:
// the framework writes them so, and a plugin's name may hold one.
bool isTextAsWritten (const juce::uint8* text, size_t numBytes)
{
    for (size_t i = 0; i < numBytes;)
    {
        const auto lead = text[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        size_t length = 0;
        juce::uint8 lowestSecond = 0x80;
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
            length = 3, lowestSecond = lead == 0xe0 ? 0xa0 : 0x80;
        else if (lead >= 0xf0 && lead <= 0xf7)
            length = 4, lowestSecond = lead == 0xf0 ? 0x90 : 0x80;
        else
            return false;
        if (numBytes - i < length || text[i + 1] < lowestSecond)
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((text[i + k] & 0xc0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

class Parser
{
public:
    Parser (const juce::uint8* d, size_t n, const Limits& l) : data (d), size (n), limits (l) {}

    Result parse()
    {
        juce::ValueTree root;
        if (! node (root, {}, 0) || pos != size)
            return { {}, error != nullptr ? error : damaged };
        return { root, {} };
    }

private:
    // The framework's markers for the types of a streamed var.
    enum Marker : juce::uint8 { intMarker = 1, trueMarker, falseMarker, doubleMarker, stringMarker, int64Marker,
                                arrayMarker, binaryMarker, undefinedMarker };

    size_t remaining() const { return size - pos; }

    bool fail (const char* why)
    {
        error = why;
        return false;
    }

    bool spend (size_t n)
    {
        if (n > (size_t) (limits.maxElements - elements))
            return fail (tooComplex);
        elements += (int) n;
        return true;
    }

    // A null-terminated, non-empty UTF-8 name, as an identifier. Names repeat through a project
    // (every MIDI message has the same four), so each is looked up in the framework's string
    // pool once per file.
    bool name (juce::Identifier& result)
    {
        const auto* start = data + pos;
        const auto* end = static_cast<const juce::uint8*> (std::memchr (start, 0, remaining()));
        if (end == nullptr || end == start)
            return false;
        const std::string_view key (reinterpret_cast<const char*> (start), (size_t) (end - start));
        pos += key.size() + 1;

        if (const auto found = names.find (key); found != names.end())
        {
            result = found->second;
            return true;
        }
        if (! isTextAsWritten (start, key.size()))
            return false;
        result = juce::Identifier (juce::String::fromUTF8 (key.data(), (int) key.size()));
        names.emplace (key, result);
        return true;
    }

    // A count or size as the framework compresses it: a byte giving the sign and the number of
    // little-endian bytes that follow. Negative ones and ones beyond what is left of the
    // stream, at minBytesEach bytes per counted item, cannot be right.
    bool count (size_t& result, size_t minBytesEach)
    {
        if (remaining() < 1)
            return false;
        const auto sizeByte = data[pos++];
        const auto numBytes = (size_t) (sizeByte & 0x7f);
        if ((sizeByte & 0x80) != 0 || numBytes > 4 || remaining() < numBytes)
            return false;
        juce::uint32 value = 0;
        for (size_t i = 0; i < numBytes; ++i)
            value |= (juce::uint32) data[pos + i] << (8 * i);
        pos += numBytes;
        result = value;
        return value <= 0x7fffffffu && result <= remaining() / minBytesEach;
    }

    template <typename Int>
    Int littleEndian (size_t at) const
    {
        std::make_unsigned_t<Int> value = 0;
        for (size_t i = 0; i < sizeof (Int); ++i)
            value |= (std::make_unsigned_t<Int>) data[at + i] << (8 * i);
        return (Int) value;
    }

    bool value (juce::var& result, int depth)
    {
        size_t numBytes = 0;
        if (! count (numBytes, 1))
            return false;
        if (numBytes == 0)
        {
            result = juce::var();
            return true;
        }

        const auto marker = data[pos];
        const auto payload = pos + 1;
        const auto payloadBytes = numBytes - 1;
        const auto end = pos + numBytes;
        const auto fixed = [&] (size_t n) { return payloadBytes == n; };

        switch (marker)
        {
            case intMarker:
                if (! fixed (4))
                    return false;
                result = littleEndian<juce::int32> (payload);
                break;
            case int64Marker:
                if (! fixed (8))
                    return false;
                result = littleEndian<juce::int64> (payload);
                break;
            case doubleMarker:
            {
                if (! fixed (8))
                    return false;
                const auto bits = littleEndian<juce::uint64> (payload);
                double d;
                std::memcpy (&d, &bits, sizeof (d));
                result = d;
                break;
            }
            case trueMarker:
            case falseMarker:
                if (! fixed (0))
                    return false;
                result = marker == trueMarker;
                break;
            case undefinedMarker:
                if (! fixed (0))
                    return false;
                result = juce::var();
                break;
            case stringMarker:
            {
                // Written with its terminating zero; the text ends at the first one.
                const auto* text = reinterpret_cast<const char*> (data + payload);
                const auto* zero = static_cast<const char*> (std::memchr (text, 0, payloadBytes));
                const auto length = zero != nullptr ? (size_t) (zero - text) : payloadBytes;
                if (! isTextAsWritten (data + payload, length))
                    return false;
                result = juce::String::fromUTF8 (text, (int) length);
                break;
            }
            case binaryMarker:
                result = juce::MemoryBlock (data + payload, payloadBytes);
                break;
            case arrayMarker:
            {
                if (depth >= limits.maxDepth)
                    return fail (tooComplex);
                pos = payload;
                size_t numElements = 0;
                if (! count (numElements, 1) || ! spend (numElements))
                    return false;
                juce::Array<juce::var> elements;
                elements.ensureStorageAllocated ((int) numElements);
                for (size_t i = 0; i < numElements; ++i)
                {
                    juce::var element;
                    if (! value (element, depth + 1) || pos > end)
                        return false;
                    elements.add (std::move (element));
                }
                if (pos != end)
                    return false;
                result = std::move (elements);
                return true;
            }
            default:
                return false;
        }
        pos = end;
        return true;
    }

    // A node with its properties is attached to its parent before its children are read, so
    // that attaching never walks a subtree.
    bool node (juce::ValueTree& result, juce::ValueTree parent, int depth)
    {
        if (depth >= limits.maxDepth)
            return fail (tooComplex);

        juce::Identifier type;
        size_t numProperties = 0;
        // A property takes at least a one-letter name, its zero and an empty value.
        if (! spend (1) || ! name (type) || ! count (numProperties, 3))
            return false;
        if (numProperties > (size_t) limits.maxPropertiesPerNode)
            return fail (tooComplex);
        if (! spend (numProperties))
            return false;

        juce::ValueTree tree (type);
        for (size_t i = 0; i < numProperties; ++i)
        {
            juce::Identifier property;
            juce::var v;
            if (! name (property) || ! value (v, depth + 1))
                return false;
            tree.setProperty (property, std::move (v), nullptr);
        }

        if (parent.isValid())
            parent.appendChild (tree, nullptr);
        result = tree;

        size_t numChildren = 0;
        // A child takes at least a one-letter type, its zero and two empty counts.
        if (! count (numChildren, 4))
            return false;
        for (size_t i = 0; i < numChildren; ++i)
        {
            juce::ValueTree child;
            if (! node (child, tree, depth + 1))
                return false;
        }
        return true;
    }

    const juce::uint8* data;
    const size_t size;
    const Limits& limits;
    size_t pos = 0;
    int elements = 0;
    const char* error = nullptr;
    std::unordered_map<std::string_view, juce::Identifier> names;
};

// What a tree costs once the framework writes it, counted as the reader counts it.
class Measure
{
public:
    explicit Measure (const Limits& l) : limits (l) {}

    const char* node (const juce::ValueTree& tree, int depth)
    {
        if (depth >= limits.maxDepth || tree.getNumProperties() > limits.maxPropertiesPerNode)
            return tooMuchToWrite;
        if (! spend (1 + tree.getNumProperties()))
            return tooMuchToWrite;
        if (! isNameAsWritten (tree.getType()))
            return unwritable;
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            if (! isNameAsWritten (name))
                return unwritable;
            if (const auto* why = value (tree[name], depth + 1))
                return why;
        }
        for (const auto& child : tree)
            if (const auto* why = node (child, depth + 1))
                return why;
        return nullptr;
    }

private:
    const char* value (const juce::var& v, int depth)
    {
        if (v.isString())
        {
            // The writer writes each character in its shortest form: one beyond what four bytes
            // hold has none.
            for (auto p = v.toString().getCharPointer(); ! p.isEmpty();)
                if ((juce::uint32) p.getAndAdvance() > 0x1fffff)
                    return unwritable;
            return nullptr;
        }
        if (const auto* array = v.getArray())
        {
            if (depth >= limits.maxDepth || ! spend (array->size()))
                return tooMuchToWrite;
            for (const auto& element : *array)
                if (const auto* why = value (element, depth + 1))
                    return why;
        }
        return nullptr;
    }

    bool spend (int n)
    {
        if (n > limits.maxElements - elements)
        {
            elements = limits.maxElements + 1;
            return false;
        }
        elements += n;
        return true;
    }

    // A name is written as the bytes it holds, so those must be the writer's form. Names repeat
    // through a tree: each is looked at once.
    bool isNameAsWritten (const juce::Identifier& name)
    {
        const auto* text = name.getCharPointer().getAddress();
        if (checkedNames.count (text) != 0)
            return true;
        if (! isTextAsWritten (reinterpret_cast<const juce::uint8*> (text), std::strlen (text)))
            return false;
        checkedNames.insert (text);
        return true;
    }

    static constexpr const char* unwritable = "It holds a name or a text that the file cannot keep as it stands.";

    const Limits& limits;
    int elements = 0;
    std::unordered_set<const char*> checkedNames;
};

int elementsOf (const juce::ValueTree& tree)
{
    int n = 1 + tree.getNumProperties();
    for (const auto& child : tree)
        n += elementsOf (child);
    return n;
}
} // namespace

int largestProjectElements()
{
    static const int largest = []
    {
        auto root = ModelDefaults::createRoot();
        root.removeChild (root.getChildWithName (ModelIds::SOUND_LIST), nullptr);
        // Every track with a name for each macro, which a plugin's parameter gives it, and without
        // its run-time plugin node.
        auto newTrack = ModelDefaults::createTrack ({}, {});
        newTrack.removeProperty (ModelIds::pluginNode, nullptr);
        const int track = elementsOf (newTrack) + ModelDefaults::numMacros;
        const int clip = elementsOf (ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop ({}, 0.0, 0.0),
                                                                 ModelDefaults::createTimeSig(), 0));
        // A MIDI_MESSAGE of three bytes and a time; the largest take is of note-ons still held
        // when it ends, each with its closing note-off.
        const int message = 1 + 4;
        const int take = 2 * ModelDefaults::maxTakeEvents * message;
        return elementsOf (root) + ModelDefaults::maxTracks * (track + ModelDefaults::maxClipsPerTrack * (clip + take))
             + ModelDefaults::numSnapshots * elementsOf (ModelDefaults::createScene());
    }();
    return largest;
}

juce::String whyNotReadable (const juce::ValueTree& tree, const Limits& limits)
{
    Measure measure (limits);
    const auto* why = measure.node (tree, 0);
    return why != nullptr ? juce::String (why) : juce::String();
}

juce::String tooLargeToWriteText() { return tooLargeToWrite; }

Limits projectLimits() { return { 256 * megabyte, 64, 2 * largestProjectElements(), 256 }; }

Limits presetLimits() { return { 64 * megabyte, 16, 10000, 256 }; }

Result readData (const void* data, size_t numBytes, const Limits& limits)
{
    if ((juce::int64) numBytes > limits.maxFileBytes)
        return { {}, tooLarge };
    if (numBytes == 0)
        return { {}, damaged };
    return Parser (static_cast<const juce::uint8*> (data), numBytes, limits).parse();
}

Result readFile (const juce::File& file, const Limits& limits)
{
    if (! file.existsAsFile())
        return { {}, "The file does not exist." };
    // Checked before reading, so that a huge file is not loaded to be refused.
    if (file.getSize() > limits.maxFileBytes)
        return { {}, tooLarge };

    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return { {}, "The file could not be read." };
    juce::MemoryBlock bytes;
    // One byte more than allowed tells a file that grew since its size was taken.
    in.readIntoMemoryBlock (bytes, (ssize_t) limits.maxFileBytes + 1);
    if (in.getStatus().failed())
        return { {}, "The file could not be read." };
    return readData (bytes.getData(), bytes.getSize(), limits);
}
} // namespace TreeReader
