#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Settings fixed at build time, each overridable at run time by the environment variable of the
// same name (so that tests can point the program at a loopback server or a key of their own).
namespace BuildConfig {
// The key of the settings database. Never log it, show it or pass it on a command line.
QByteArray DatabaseKey(); // TREVINDO_DB_KEY
// The key when it was given through the environment (which no longer holds it), to hand on to a new
// instance of the program alone.
std::optional<QByteArray> DatabaseKeyFromEnvironment();
QString Website();     // TREVINDO_WEBSITE: scheme and host of the maker's website
QString SupportSite(); // TREVINDO_SUPPORT_SITE: scheme and host of the support site
QString UpdateUrl();   // TREVINDO_UPDATE_URL: the whole update-check address
QString Version();     // the program's version, five characters such as "1.0.0"
} // namespace BuildConfig
