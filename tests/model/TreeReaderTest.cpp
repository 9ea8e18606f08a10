// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/TreeReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

// A project as a user's would be: default ROOT, a track with a recorded clip, every value type.
juce::ValueTree sampleProject()
{
    auto root = ModelDefaults::createRoot();
    root.removeChild (root.getChildWithName (ModelIds::SOUND_LIST), nullptr);
    auto track = ModelDefaults::createTrack ("Trelin Test Synth", "VST3");
    track.removeProperty (ModelIds::pluginNode, nullptr); // a run-time object, never in a file
    track.setProperty (ModelIds::pluginState, juce::var (juce::MemoryBlock ("state\0bytes", 11)), nullptr);
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    sequence.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);
    auto loop = ModelDefaults::createMidiMessageLoop (sequence, 3840.0, 0.0);
    track.getChildWithName (ModelIds::CLIP_LIST).appendChild (
        ModelDefaults::createClip (loop, ModelDefaults::createTimeSig(), 0), nullptr);
    track.setProperty ("someInt64", (juce::int64) 1 << 40, nullptr);
    track.setProperty ("someArray", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0 } }, nullptr);
    track.setProperty ("accents", juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9 \xc5\x81\xc3\xb3d\xc5\xba")), nullptr);
    root.getChildWithName (ModelIds::TRACK_LIST).appendChild (track, nullptr);
    return root;
}

TreeReader::Limits smallLimits() { return { 1 << 20, 64, 100000, 256 }; }

TreeReader::Result read (const juce::MemoryBlock& bytes, const TreeReader::Limits& limits = smallLimits())
{
    return TreeReader::readData (bytes.getData(), bytes.getSize(), limits);
}

// n nodes, each the only child of the one before.
juce::MemoryBlock nested (int n)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < n; ++i)
    {
        out.writeString ("N");
        out.writeCompressedInt (0);
        out.writeCompressedInt (i + 1 < n ? 1 : 0);
    }
    return out.getMemoryBlock();
}

// An array of arrays, n deep, as a property.
juce::MemoryBlock nestedArrays (int n)
{
    juce::MemoryOutputStream out;
    out.writeString ("N");
    out.writeCompressedInt (1);
    out.writeString ("p");
    // Each level: size, marker, one element; sizes counted from the inside out.
    std::vector<int> sizes ((size_t) n);
    int inner = 0; // the innermost element: an empty value, one byte
    for (int i = n; --i >= 0;)
    {
        const int countBytes = 2; // compressed 1
        const int sizeOfInner = inner == 0 ? 1 : inner + (inner < 256 ? 2 : inner < 65536 ? 3 : 4);
        inner = 1 + countBytes + sizeOfInner;
        sizes[(size_t) i] = inner;
    }
    for (int i = 0; i < n; ++i)
    {
        out.writeCompressedInt (sizes[(size_t) i]);
        out.writeByte (7);
        out.writeCompressedInt (1);
    }
    out.writeCompressedInt (0);
    out.writeCompressedInt (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock craft (const std::function<void (juce::MemoryOutputStream&)>& write)
{
    juce::MemoryOutputStream out;
    write (out);
    return out.getMemoryBlock();
}

juce::MemoryBlock with (juce::MemoryBlock bytes, const std::function<void (juce::MemoryBlock&)>& change)
{
    change (bytes);
    return bytes;
}

// The offset of the first occurrence of text (with its zero) in bytes.
size_t offsetOf (const juce::MemoryBlock& bytes, const char* text)
{
    const juce::String s (text);
    const auto* data = static_cast<const char*> (bytes.getData());
    for (size_t i = 0; i + (size_t) s.length() < bytes.getSize(); ++i)
        if (std::memcmp (data + i, text, (size_t) s.length() + 1) == 0)
            return i;
    ADD_FAILURE() << "no " << text;
    return 0;
}
} // namespace

TEST (TreeReader, ReadsWhatTheFrameworkWritesAsTheFrameworkReadsIt)
{
    const auto project = sampleProject();
    const auto bytes = bytesOf (project);
    const auto result = read (bytes);
    ASSERT_TRUE (result.wasOk()) << result.error;
    EXPECT_TRUE (result.error.isEmpty());
    EXPECT_TRUE (result.tree.isEquivalentTo (project));
    EXPECT_TRUE (result.tree.isEquivalentTo (juce::ValueTree::readFromData (bytes.getData(), bytes.getSize())));

    // Types kept, not only values.
    const auto track = result.tree.getChildWithName (ModelIds::TRACK_LIST).getChild (0);
    EXPECT_TRUE (track[ModelIds::pluginState].isBinaryData());
    EXPECT_EQ (track[ModelIds::pluginState].getBinaryData()->getSize(), 11u);
    EXPECT_TRUE (track["someInt64"].isInt64());
    EXPECT_TRUE (result.tree.getChildWithName (ModelIds::PLAYHEAD)[ModelIds::ticks].isDouble());
    EXPECT_EQ (bytesOf (result.tree), bytes);
}

TEST (TreeReader, RefusesDamagedAndCraftedStreams)
{
    const auto good = bytesOf (sampleProject());
    const auto setByte = [] (size_t at, juce::uint8 value) { return [=] (juce::MemoryBlock& b) { b[at] = (char) value; }; };

    // Where the structure sits in the good file.
    const auto rootProperties = (size_t) juce::String ("ROOT").length() + 1; // the count's size byte
    const auto intValue = offsetOf (good, "menu") + 6;                      // menu's value: size, marker, int
    const auto stateValue = offsetOf (good, "pluginState") + 12;

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        TreeReader::Limits limits;
    };
    const Case cases[] = {
        { "empty", {}, smallLimits() },
        { "text", juce::MemoryBlock ("just some text\n", 15), smallLimits() },
        { "truncated by one byte", with (good, [] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 1); }), smallLimits() },
        { "truncated to half", with (good, [] (juce::MemoryBlock& b) { b.setSize (b.getSize() / 2); }), smallLimits() },
        { "a byte after the tree", with (good, [] (juce::MemoryBlock& b) { b.append ("", 1); }), smallLimits() },
        { "negative property count", with (good, setByte (rootProperties, 0x81)), smallLimits() },
        { "count of five bytes", with (good, setByte (rootProperties, 0x05)), smallLimits() },
        { "int value of another size", with (good, setByte (intValue, 4)), smallLimits() },
        { "unknown value type", with (good, setByte (intValue + 1, 42)), smallLimits() },
        { "bool of a byte", with (good, setByte (offsetOf (good, "play") + 6, 2)), smallLimits() },
        { "state longer than the file", with (good, [=] (juce::MemoryBlock& b) { b[stateValue] = 0x04; b[stateValue + 4] = 0x7f; }), smallLimits() },
        { "name without its end", craft ([] (auto& out) { out.write ("ROOT", 4); }), smallLimits() },
        { "name not UTF-8", craft ([] (auto& out) { out.write ("R\xff\xfe", 4); out.writeCompressedInt (0); out.writeCompressedInt (0); }), smallLimits() },
        { "text not UTF-8", craft ([] (auto& out) { out.writeString ("N"); out.writeCompressedInt (1); out.writeString ("p");
                                                     out.writeCompressedInt (4); out.writeByte (5); out.write ("\xc3\x28", 2); out.writeByte (0);
                                                     out.writeCompressedInt (0); }), smallLimits() },
        { "absurd property count", craft ([] (auto& out) { out.writeString ("N"); out.writeCompressedInt (0x7fffffff); }), smallLimits() },
        { "absurd child count", craft ([] (auto& out) { out.writeString ("N"); out.writeCompressedInt (0); out.writeCompressedInt (0x7fffffff); }), smallLimits() },
        { "absurd binary size", craft ([] (auto& out) { out.writeString ("N"); out.writeCompressedInt (1); out.writeString ("p");
                                                         out.writeCompressedInt (0x7fffffff); out.writeByte (8); }), smallLimits() },
        { "absurd array size", craft ([] (auto& out) { out.writeString ("N"); out.writeCompressedInt (1); out.writeString ("p");
                                                        out.writeCompressedInt (6); out.writeByte (7); out.writeCompressedInt (0x7fffffff); }), smallLimits() },
        { "array longer than its value", craft ([] (auto& out) { out.writeString ("N"); out.writeCompressedInt (1); out.writeString ("p");
                                                                  out.writeCompressedInt (3); out.writeByte (7); out.writeCompressedInt (1);
                                                                  out.writeCompressedInt (5); out.writeByte (1); out.writeInt (7);
                                                                  out.writeCompressedInt (0); }), smallLimits() },
        { "nodes nested 100,000 deep", nested (100000), smallLimits() },
        { "nodes nested one deeper than allowed", nested (65), smallLimits() },
        { "arrays nested 10,000 deep", nestedArrays (10000), smallLimits() },
        { "more elements than allowed", bytesOf (sampleProject()), { 1 << 20, 64, 500, 256 } },
        { "more properties on a node than allowed", bytesOf (sampleProject()), { 1 << 20, 64, 100000, 8 } },
        { "larger than allowed", good, { (juce::int64) good.getSize() - 1, 64, 100000, 256 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = read (c.bytes, c.limits);
        EXPECT_FALSE (result.wasOk());
        EXPECT_FALSE (result.tree.isValid());
        EXPECT_TRUE (result.error.isNotEmpty());
    }

    // The limits as such are no obstacle: one level less deep is read.
    EXPECT_TRUE (read (nested (64)).wasOk());
    EXPECT_TRUE (read (nestedArrays (62)).wasOk());
}

TEST (TreeReader, TextIsReadOnlyInTheFormTheWriterGivesIt)
{
    // A node's name or a text value with a character in a longer form than it needs (0xc1 0xb7
    // for 'w'), with a sequence cut short, or beyond what four bytes hold: the writer would give
    // back other bytes (a name one byte short, which damages the whole file), so it is refused.
    const auto nodeNamed = [] (const char* name, size_t n)
    {
        return craft ([=] (auto& out) { out.write (name, n); out.writeByte (0); out.writeCompressedInt (0); out.writeCompressedInt (0); });
    };
    const auto textValue = [] (const char* text, size_t n)
    {
        return craft ([=] (auto& out) { out.writeString ("N"); out.writeCompressedInt (1); out.writeString ("p");
                                        out.writeCompressedInt ((int) n + 2); out.writeByte (5); out.write (text, n); out.writeByte (0);
                                        out.writeCompressedInt (0); });
    };
    struct Case
    {
        const char* name;
        const char* bytes;
        size_t size;
    };
    const Case longer[] = {
        { "two bytes for one", "\xc1\xb7", 2 },
        { "three bytes for two", "\xe0\x9f\xbf", 3 },
        { "four bytes for three", "\xf0\x8f\xbf\xbf", 4 },
        { "five bytes", "\xf8\x88\x80\x80\x80", 5 },
        { "a lone continuation byte", "\x80", 1 },
        { "a sequence cut short", "a\xe2\x82", 3 },
    };
    for (const auto& c : longer)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (read (nodeNamed (c.bytes, c.size)).wasOk());
        EXPECT_FALSE (read (textValue (c.bytes, c.size)).wasOk());
    }

    // What the framework's strings hold and its writer writes is read back as written: the
    // largest character, a lone surrogate (a plugin's name may hold one), and a name and a
    // text in every length of sequence.
    auto tree = juce::ValueTree (juce::Identifier (juce::String (juce::CharPointer_UTF8 ("N\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9"))));
    const juce::juce_wchar unusual[] = { 0x10ffff, 0xd800, 'x', 0 };
    tree.setProperty ("p", juce::String (juce::CharPointer_UTF32 (unusual)), nullptr);
    tree.setProperty (juce::Identifier (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9"))),
                      juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac \xf0\x9f\x8e\xb9")), nullptr);
    const auto bytes = bytesOf (tree);
    const auto result = read (bytes);
    ASSERT_TRUE (result.wasOk()) << result.error;
    EXPECT_TRUE (result.tree.isEquivalentTo (tree));
    EXPECT_EQ (bytesOf (result.tree), bytes);
}

TEST (TreeReader, EveryBitFlipIsRefusedOrReadWithoutHarm)
{
    // A small project, every bit flipped in turn: whatever the reader makes of it, it stays in
    // its bounds (the sanitizer builds check that) and refuses or returns a whole tree.
    auto root = ModelDefaults::createTrack ("Synth", "VST3");
    const auto good = bytesOf (root);
    int refused = 0;
    for (size_t bit = 0; bit < good.getSize() * 8; ++bit)
    {
        auto bytes = good;
        bytes[bit / 8] = (char) (bytes[bit / 8] ^ (1 << (bit % 8)));
        const auto result = read (bytes);
        refused += result.wasOk() ? 0 : 1;
        EXPECT_EQ (result.wasOk(), result.error.isEmpty());
    }
    // Flips inside names and values read as other names and values; the rest are refused.
    EXPECT_GT (refused, 0);
}

TEST (TreeReader, FilesAreMeasuredBeforeTheyAreRead)
{
    const auto folder = TestSupport::temporaryHome().getChildFile ("reader");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("a.tlnproject");
    const auto bytes = bytesOf (sampleProject());
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    EXPECT_TRUE (TreeReader::readFile (file, smallLimits()).wasOk());
    EXPECT_FALSE (TreeReader::readFile (file, { (juce::int64) bytes.getSize() - 1, 64, 100000, 256 }).wasOk());
    EXPECT_FALSE (TreeReader::readFile (folder.getChildFile ("missing.tlnproject"), smallLimits()).wasOk());
    EXPECT_FALSE (TreeReader::readFile (folder, smallLimits()).wasOk());

    // The project limits take the largest project the program makes (saved and opened whole in
    // ProjectFiles.TheLargestProjectTheProgramMakesSavesAndOpensEqual) with room to spare.
    EXPECT_GE (TreeReader::projectLimits().maxElements, 2 * TreeReader::largestProjectElements());
    EXPECT_GT (TreeReader::largestProjectElements(), 7000000);
}
