// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginBinaries.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <dlfcn.h>
 #include <sys/utsname.h>
#endif

juce::File PluginBinaryHold::binaryOf (const juce::String& fileOrIdentifier)
{
    const juce::File file (fileOrIdentifier);
#if JUCE_LINUX || JUCE_BSD
    // A VST3 bundle keeps its binary where the framework looks for it: Contents/<machine>-linux.
    if (file.hasFileExtension (".vst3"))
    {
        struct utsname machine;
        if (uname (&machine) != 0)
            return {};
        return file.getChildFile ("Contents")
            .getChildFile (juce::String (machine.machine) + "-linux")
            .getChildFile (file.getFileNameWithoutExtension() + ".so");
    }
#endif
    return file;
}

PluginBinaryHold::PluginBinaryHold (const juce::String& fileOrIdentifier)
    : binary (binaryOf (fileOrIdentifier))
{
    if (! binary.existsAsFile())
        return;
    // Loaded as the framework loads it, so that its own load finds this one.
#if JUCE_WINDOWS
    handle = LoadLibraryW (binary.getFullPathName().toWideCharPointer());
#else
    handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_LOCAL | RTLD_NOW);
#endif
}

PluginBinaryHold::~PluginBinaryHold()
{
    if (handle == nullptr)
        return;
#if JUCE_WINDOWS
    FreeLibrary ((HMODULE) handle);
#else
    dlclose (handle);
#endif
}

void PluginBinaryHold::keepForGood()
{
    if (handle == nullptr)
        return;
    // The loader then never unloads the binary, whoever closes it.
#if JUCE_WINDOWS
    HMODULE pinned = nullptr;
    GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_PIN, binary.getFullPathName().toWideCharPointer(), &pinned);
#else
    if (auto* again = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_LOCAL | RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
        dlclose (again);
#endif
}
