#pragma once

#include <QString>

// The parts of the program that stand on large libraries (the chime on the audio libraries, the
// update check on the network libraries, revealing an item on the session bus) live in loadable
// modules of the bundle, loaded at their first use: a launch that never uses them never loads those
// libraries, and start-up does not pay for linking them. platform/ModuleInterfaces.h names what each
// module offers. A module that is missing or cannot be loaded makes its feature do nothing, as a
// missing script does.
namespace Modules {

// The folder of the modules: the child "PlugIns" of the executable's parent's parent, beside the
// bundle's Resources folder. TREVINDO_MODULES names another folder, so that tests, which run from
// the build tree and not from the bundle, find the modules of the build.
QString Folder();

// The entry point `symbol` of the module `name` (a file name without its suffix), which is loaded at
// the first call and stays loaded. Null when the module or the entry point is missing.
void* Resolve(const char* name, const char* symbol);

// Resolve, with the entry point's own type.
template <typename Function> Function* Find(const char* name, const char* symbol) {
    return reinterpret_cast<Function*>(Resolve(name, symbol));
}

} // namespace Modules
