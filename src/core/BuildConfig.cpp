#include "core/BuildConfig.h"

#include "core/BuildSettings.h"
#include "platform/Process.h"

#include <QtGlobal>

namespace {
QString FromEnvironment(const char* name, const char* fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

// Taken out of the environment as the program starts, before any thread or child exists, so that
// nothing the program starts (the opener and what it opens, the scripts, the tools) inherits it.
QByteArray gDatabaseKey = Process::TakeFromEnvironment("TREVINDO_DB_KEY");
} // namespace

namespace BuildConfig {
QByteArray DatabaseKey() {
    // Set again later in this process (only tests do that): taken the same way.
    if (qEnvironmentVariableIsSet("TREVINDO_DB_KEY"))
        gDatabaseKey = Process::TakeFromEnvironment("TREVINDO_DB_KEY");
    return gDatabaseKey.isEmpty() ? QByteArray(TREVINDO_DEFAULT_DB_KEY) : gDatabaseKey;
}
std::optional<QByteArray> DatabaseKeyFromEnvironment() {
    DatabaseKey(); // takes a key set again since
    if (gDatabaseKey.isEmpty()) return std::nullopt;
    return gDatabaseKey;
}
QString Website() {
    return FromEnvironment("TREVINDO_WEBSITE", TREVINDO_DEFAULT_WEBSITE);
}
QString SupportSite() {
    return FromEnvironment("TREVINDO_SUPPORT_SITE", TREVINDO_DEFAULT_SUPPORT_SITE);
}
QString UpdateUrl() {
    return FromEnvironment("TREVINDO_UPDATE_URL", TREVINDO_DEFAULT_UPDATE_URL);
}
QString Version() {
    return QStringLiteral(TREVINDO_VERSION);
}
} // namespace BuildConfig
