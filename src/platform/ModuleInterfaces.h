#pragma once

// What each loadable module of the bundle offers (see platform/Modules.h): one entry point of C
// linkage per module, found by name, which makes an object of a small abstract class. The modules are
// built with the program, by the same compiler against the same Qt, so Qt types and the standard
// library's may cross; the objects are made and deleted through their virtual functions, whose code
// stays with the module, which is never unloaded.

#include <QByteArray>
#include <QStringList>
#include <QUrl>
#include <functional>

// ---- "trevindo_sound": a short sound played by the audio libraries ----
class ModuleSound {
public:
    virtual ~ModuleSound() = default;
    // Starts playing; a sound still loading plays once it has loaded.
    virtual void Play() = 0;
};
// ModuleSound* trevindo_sound_make(const QUrl& source): the sound of a local WAV file.
using MakeModuleSound = ModuleSound*(const QUrl& source);
inline constexpr char kSoundModule[] = "trevindo_sound";
inline constexpr char kSoundEntry[] = "trevindo_sound_make";

// ---- "trevindo_network": HTTP GET requests ----
class ModuleHttp {
public:
    // answered: whether an HTTP answer came, whatever its status; body: what it carried.
    using Done = std::function<void(bool answered, const QByteArray& body)>;
    // Deleting the client drops the requests still running: their `done` is never called.
    virtual ~ModuleHttp() = default;
    // Asks for the address; `done` is called from the event loop when the answer came, the request
    // failed or no data moved for timeoutMs.
    virtual void Get(const QUrl& address, int timeoutMs, Done done) = 0;
};
// ModuleHttp* trevindo_network_make(): a client of its own.
using MakeModuleHttp = ModuleHttp*();
inline constexpr char kNetworkModule[] = "trevindo_network";
inline constexpr char kNetworkEntry[] = "trevindo_network_make";

// ---- "trevindo_dbus": calls on the session bus ----
// bool trevindo_dbus_show_items(const QStringList& uris, std::function<void()> refused): asks the
// session bus's file manager (freedesktop FileManager1.ShowItems) to show the items, without waiting
// for its answer. False, and nothing asked, when there is no session bus; otherwise `refused` is
// called from the event loop if the call fails.
using ModuleShowItems = bool(const QStringList& uris, std::function<void()> refused);
inline constexpr char kDBusModule[] = "trevindo_dbus";
inline constexpr char kDBusShowItemsEntry[] = "trevindo_dbus_show_items";
