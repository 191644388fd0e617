#include "core/BuildConfig.h"

#include "core/BuildSettings.h"

#include <QtGlobal>

namespace {
QString FromEnvironment(const char* name, const char* fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}
} // namespace

namespace BuildConfig {
QByteArray DatabaseKey() {
    return FromEnvironment("TREVINDO_DB_KEY", TREVINDO_DEFAULT_DB_KEY).toUtf8();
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
